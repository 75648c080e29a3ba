#pragma once

// The snapshot tool's frames: one frame of each workload drawn through each
// side from one fixed scene (tables/snapshots.h), set side by side and
// compared.

#include "sides/shared/snapshot_frames.h"
#include "tables/snapshots.h"

#include <string>
#include <vector>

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
// workload: 800 pixels wide a side, 3000 high.
Picture ContactSheet(const std::vector<const Frames*>& columns);
