#pragma once

// The figures of a count of work: each side's instructions per frame, where
// they went, each other side's as a share of the first side's, and each
// build's change against the first side of its library in the count, from
// one pass over the counts.

#include "analyse/count_change.h"
#include "analyse/work_figures.h"
#include "measure/count.h"

#include <optional>
#include <vector>

struct CountedSideFigures {
    std::optional<double> instructionsPerFrame;  // none where the count failed
    // Of the first side's instructions per frame; none for the first side
    // itself, or where either count failed.
    std::optional<double> shareOfFirst;
    WorkFigures work;  // empty where the count failed
    // Where the caches were simulated, the same two in estimated cycles.
    std::optional<double> cyclesPerFrame, cyclesShareOfFirst;
};

// A side drawn through another build of a library an earlier side of the
// count draws through: its work against that side's, build against build.
struct BuildAgainstBuild {
    size_t side = 0, against = 0;  // positions in the count's sides
    CountChange change;            // from the earlier side's work to this one's
};

struct CountedTestFigures {
    TestRow test;
    std::vector<CountedSideFigures> sides;  // by position in the count's sides
    std::vector<BuildAgainstBuild> builds;  // where both counts stand
};

std::vector<CountedTestFigures> CountFigures(const Count& count, double noisePercent = kCountNoisePercent);
