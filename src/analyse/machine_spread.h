#pragma once

// The runs of each row of a test in the earlier measurements of the same
// test, machine and settings that the history holds, from which its
// intervals take the machine's spread (see MachineSpread).

#include "analyse/change.h"
#include "tables/sides.h"

#include <optional>
#include <vector>

// The newest earlier measurements read for the spread: more than the
// kMostMeasurementsForSpread it uses, since a measurement to a precision
// goal that has gone on longer than the newest of them takes only those of
// at least as many runs, which may lie further back.
constexpr int kEarlierMeasurementsRead = 100;

// Of the test measured now with the sides given, from its earlier
// measurements, newest first; a measurement that lacks a row's side, or a
// run's rate, leaves that row.
EarlierRuns EarlierRunsOfTest(const std::vector<Side>& sides, const std::vector<SavedTest>& earlier);
