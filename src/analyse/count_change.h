#pragma once

// The change in each side's work per frame between two counts
// (--count instructions, --compare). A count does not scatter as a time
// does: two counts of the same build agree to a fraction of a per cent, so
// the change needs no interval, and a change smaller than the noise
// threshold (0.5% unless --noise says) is within noise.

#include "analyse/work_figures.h"

#include <optional>
#include <string>
#include <vector>

// The noise threshold of counts where --noise does not give one: counts of
// the same build on this machine agree to within 0.06%.
constexpr double kCountNoisePercent = 0.5;

struct CountChange {
    std::string side;  // as the report names it
    double before = 0, after = 0;  // instructions per frame
    double percent = 0;            // after over before, minus 1, as a percentage
    bool changed = false;          // at least the noise threshold either way
    WorkMoved moved;               // where it changed, where it did and both counts say where their work went
    // The estimated cycles per frame before and after, where both counts
    // estimated them: a change in the caches' work can differ from the
    // instructions'.
    std::optional<double> cyclesBefore, cyclesAfter;
};

CountChange CountChangeBetween(const std::string& side, double before, double after, double noisePercent);

// The same, with the parts that moved most where it changed and both counts
// say where their work went.
CountChange CountChangeBetween(const std::string& side, double before, double after, double noisePercent,
                               const WorkFigures& workBefore, const WorkFigures& workAfter);

struct CountComparison {
    std::string beforePath, afterPath, beforeStarted, afterStarted;
    double noisePercent = kCountNoisePercent;
    struct Test {
        std::string name, heading;
        std::vector<CountChange> sides;  // the sides both counted, in the later count's order
        std::vector<std::string> newSides;  // those the earlier count did not count, as named
    };
    std::vector<Test> tests;
    std::vector<std::string> warnings;  // what makes the two counts unlike
    // The settings the work depends on that differ ("sprites, frames"), and
    // leave nothing to judge a change by; empty where the work is alike.
    std::string unlikeSettings;
};
