#pragma once

// What a measurement or a count runs: the measuring code is given these,
// not the command line.

#include "sides/shared/scene.h"
#include "tables/sides.h"

#include <vector>

// The schedule of a measurement: the selected tests (indices into
// TestSequence(), in its order) through the sides (the first is the one
// the others are compared with), each trial's budget and sprites, the
// measured runs and the warm-up runs before them, and whether the machine's
// speed is probed before each trial (the plain benchmark runs nothing
// between its trials).
struct MeasurementPlan {
    std::vector<int> tests;
    std::vector<Side> sides;
    double seconds = 5.0;
    int sprites = kSpriteCount;
    int runs = 1;
    int warmup = 0;
    bool probeTheMachine = true;
};

// A count of work: each side of each selected test, the frames counted on
// each and the sprites of the sprite tests.
struct CountPlan {
    std::vector<int> tests;
    std::vector<Side> sides;
    int frames = 0;
    int sprites = kSpriteCount;
    bool countXServer = false;  // each side in a private X server whose work is counted too
};
