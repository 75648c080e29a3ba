#pragma once

// The figures of a count of work: each side's instructions per frame, and
// each other side's as a share of the first side's, from one pass over the
// counts.

#include "measure/count.h"

#include <optional>
#include <vector>

struct CountedSideFigures {
    std::optional<double> instructionsPerFrame;  // none where the count failed
    // Of the first side's instructions per frame; none for the first side
    // itself, or where either count failed.
    std::optional<double> shareOfFirst;
};

struct CountedTestFigures {
    int test = 0;
    std::vector<CountedSideFigures> sides;  // by position in the count's sides
};

std::vector<CountedTestFigures> CountFigures(const Count& count);
