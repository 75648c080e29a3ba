#pragma once

// A history's figures as series over time: for each test and comparison,
// one series per machine, each point a measurement's figure with its
// interval, marked where it changed clearly since the machine's point
// before (by the rule of the change lines).

#include "history/history_file.h"

#include <optional>
#include <string>
#include <vector>

struct HistoryPoint {
    size_t measurement = 0;  // its position in the summary's measurements
    long long percent = 0;
    std::optional<std::pair<double, double>> interval;  // as fractions
    double degreesOfFreedom = 0;
    std::optional<Change> change;  // since the machine's point before; none for its first
};

struct HistorySeries {
    int machine = 0;  // its number, from 1, in the order the machines first appear
    std::vector<HistoryPoint> points;
};

struct HistoryRow {
    std::string test, side, baseline;  // the test's name and the sides' keys
    std::vector<HistorySeries> series;
};

struct HistorySummary {
    std::vector<SavedMeasurement> measurements;  // oldest first
    std::vector<std::string> machines;           // their keys, by number less one
    std::vector<HistoryRow> rows;                // in the order the tests and comparisons first appear
};

HistorySummary SummariseHistory(std::vector<SavedMeasurement> measurements, double noisePercent);
