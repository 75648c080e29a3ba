#pragma once

// One frame of each workload drawn through both libraries from one fixed
// scene, so that the two pictures can be set side by side and compared.

#include "bench/frame.h"
#include "bench/scene.h"
#include "bench/workloads.h"

#include <array>
#include <string>
#include <vector>

using Frames = std::array<sf::Image, kWorkloadCount>;

// Draws the frames through SDL or through SFML with the benchmark's own
// drawing code. False, with a one-line reason, if the library or an input
// file could not be set up; every window is closed again either way.
bool DrawSnapshotsSDL(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error);
bool DrawSnapshotsSFML(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error);
// The SDL2 side draws MakeScene() in its runner, a process of its own; its
// frames come back through files in a directory of their own, removed again.
bool DrawSnapshotsSDL2(Frames& frames, std::string& error);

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

// One column per side, left to right in the order given, one row per
// workload: 2400 x 3000 pixels for three sides.
sf::Image ContactSheet(const std::vector<const Frames*>& columns);
