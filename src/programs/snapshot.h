#pragma once

// The snapshot tool's frames: one frame of each workload drawn through each
// side from one fixed scene (the SDL 1.2 and SFML sides here, the SDL2 side
// in its runner), set side by side and compared.

#include "sides/sdl/snapshot.h"
#include "sides/sfml/snapshot.h"

#include <string>
#include <vector>

// The SDL2 side draws MakeScene() in its runner, a process of its own; its
// frames come back through files in a directory of their own, removed again.
bool DrawSnapshotsSDL2(Frames& frames, std::string& error);

// A pixel differs when one of its channels differs by more than this.
constexpr int kDifferenceTolerance = 24;

struct FrameDifference {
    double differingShare;  // of all pixels, 0 to 1
    double meanDifference;  // mean absolute channel difference, 0 to 255
};
FrameDifference CompareFrames(const Picture& a, const Picture& b);

// "<name>: differing=<percent>% mean=<difference>"
std::string DifferenceLine(const char* name, const FrameDifference& difference);

// One column per side, left to right in the order given, one row per
// workload: 2400 x 3000 pixels for three sides.
Picture ContactSheet(const std::vector<const Frames*>& columns);

// Writes the picture as an image file of the type its name ends in (PNG,
// BMP). False when it cannot.
bool SavePicture(const Picture& picture, const std::string& path);
