#pragma once

// One frame of each workload drawn through both libraries from one fixed
// scene, so that the two pictures can be set side by side and compared.

#include "bench/frame.h"
#include "bench/workloads.h"

#include <array>
#include <string>
#include <vector>

// The rotating sprites are frozen at this angle, the dynamic text at this
// elapsed time.
constexpr float kSnapshotAngle = 30.0f;
constexpr float kSnapshotSeconds = 2.5f;

// The scene's grid: cells of 160 x 150 pixels, 5 across and 3 down, one
// sprite in each; the overlapping sprites lie below it.
constexpr int kSceneCellWidth = 160;
constexpr int kSceneCellHeight = 150;
constexpr int kSceneGridColumns = 5;
constexpr int kSceneGridRows = 3;

struct ScenePlacement {
    int image;  // 0 to 4
    int x, y;   // top-left corner, whole pixels
};

// A fixed field of sprites, the same on every run. The first
// kSceneGridColumns x kSceneGridRows are the grid's, row by row.
std::vector<ScenePlacement> MakeScene();

using Frames = std::array<sf::Image, kWorkloadCount>;

// Draws the frames through SDL or through SFML with the benchmark's own
// drawing code. False, with a one-line reason, if the library or an input
// file could not be set up; every window is closed again either way.
bool DrawSnapshotsSDL(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error);
bool DrawSnapshotsSFML(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error);

// The frame being built, read back.
sf::Image CaptureFrameSDL(SDL_Surface* screen);
sf::Image CaptureFrameSFML(sf::RenderWindow& window);

// A pixel differs when one of its channels differs by more than this.
constexpr int kDifferenceTolerance = 24;

struct FrameDifference {
    double differingShare;  // of all pixels, 0 to 1
    double meanDifference;  // mean absolute channel difference, 0 to 255
};
FrameDifference CompareFrames(const sf::Image& a, const sf::Image& b);

// "<name>: differing=<percent>% mean=<difference>"
std::string DifferenceLine(const char* name, const FrameDifference& difference);

// The SDL frames in the left column, the SFML frames in the right, one row
// per workload: 1600 x 3000 pixels.
sf::Image ContactSheet(const Frames& sdl, const Frames& sfml);
