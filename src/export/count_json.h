#pragma once

// A count of work (--count instructions) as JSON: the settings, the
// environment, and per test each side's frames counted, instructions and
// instructions per frame, and its share of the first side's work.

#include "analyse/count_change.h"
#include "analyse/count_figures.h"
#include "measure/environment.h"

#include <string>

// Two counts compared (--compare with --json): the two files, the noise
// threshold, the warnings, and per test each side's instructions per frame
// before and after, the change in percent and whether it changed.
std::string CountComparisonJson(const CountComparison& comparison);

// The count as a results document: what --json writes and the history
// keeps, under the measurement's id.
std::string CountJson(const Count& count, const std::vector<CountedTestFigures>& figures, int sprites,
                      const Environment& environment, const std::string& started, const std::string& measurementId);
