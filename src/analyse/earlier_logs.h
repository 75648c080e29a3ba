#pragma once

// The runs of earlier measurements of one row on this machine, as the
// history gives them, and which of them an interval can draw on.

#include <vector>

// Each earlier measurement's logs, in run order; the newest first. Only
// measurements of a number of runs fixed beforehand: one that stopped on
// its own figures (to a precision goal) stopped when they looked steady,
// and the runs of such measurements spread less than the machine does.
using EarlierLogs = std::vector<std::vector<double>>;

// The spread needs this many earlier measurements; it uses the newest
// kMostMeasurementsForSpread of them.
constexpr int kFewestMeasurementsForSpread = 5;
constexpr int kMostMeasurementsForSpread = 20;

// The newest kMostMeasurementsForSpread earlier measurements that hold at
// least runs runs, with each one's figure over its first runs runs.
struct MeasurementsAsLong {
    std::vector<const std::vector<double>*> logs;
    std::vector<double> figures;
};

MeasurementsAsLong NewestAsLong(const EarlierLogs& earlier, int runs);

// How many more earlier measurements of at least runs runs the spread
// needs; 0 once it has them.
int MeasurementsShortOfSpread(const EarlierLogs& earlier, int runs);
