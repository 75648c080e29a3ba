#pragma once

// What a measurement or a count runs: the measuring code is given these,
// not the command line.

#include "sides/shared/scene.h"
#include "tables/sides.h"
#include "tables/tests.h"

#include <string>
#include <vector>

// The schedule of a measurement: the selected tests (in the sequence's
// order) through the sides (the first is the one
// the others are compared with), each trial's budget and sprites, the
// measured runs and the warm-up runs before them, and whether the machine's
// speed is probed before each trial (the plain benchmark runs nothing
// between its trials).
struct MeasurementPlan {
    std::vector<TestRow> tests;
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
    std::vector<TestRow> tests;
    std::vector<Side> sides;
    int frames = 0;
    int sprites = kSpriteCount;
    bool countXServer = false;  // each side in a private X server whose work is counted too
    bool estimateCycles = false;  // callgrind's cache simulation on, cycles estimated from it
};

// What the report and the exports say of the settings a measurement was
// made with, as they were asked for: the runs (with a precision, the cap),
// each trial's budget and sprites, the warm-up, the tests and sides,
// whether it was a sweep, the program's arguments as given, and whether
// the report adds the variation and the machine's speed to each test.
struct MeasurementSettings {
    std::vector<TestRow> tests;
    std::vector<Side> sides;
    double seconds = 5.0;
    int sprites = kSpriteCount;
    int runs = 1;
    int warmup = 0;
    bool sweep = false;
    bool verbose = false;
    std::vector<std::string> commandLine;
};
