#pragma once

// A history's figures as series over time: for each test and comparison,
// one series per machine and the libraries its sides drew through, each point a measurement's figure with its
// interval, marked where it changed clearly since the machine's point
// before (by the rule of the change lines).

#include "analyse/count_change.h"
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
    // What the ratio's two sides drew through, where the measurements
    // recorded it ("sdl: libSDL-1.2.so.0 1.2.15 (/usr/lib/...), ...; sdl2:
    // ..."): a machine has a series for each.
    std::string libraries;
    std::vector<HistoryPoint> points;
};

struct HistoryRow {
    std::string test, side, baseline;  // the test's name and the sides' keys
    std::vector<HistorySeries> series;
};

// A side's work per frame in one count of a test, and its change since the
// point before of the same build (key, sprites and frames).
struct CountHistoryPoint {
    size_t measurement = 0;  // its position in the summary's measurements
    double instructionsPerFrame = 0;
    std::optional<CountChange> change;
};

struct CountHistorySeries {
    int build = 0;  // its number, from 1, in the order the counts' keys first appear
    std::vector<CountHistoryPoint> points;
};

struct CountHistoryRow {
    std::string test, side;  // the test's name and the side's key
    std::vector<CountHistorySeries> series;
};

struct HistorySummary {
    std::vector<SavedMeasurement> measurements;  // oldest first
    std::vector<std::string> machines;           // the timed measurements' keys, by number less one
    std::vector<HistoryRow> rows;                // in the order the tests and comparisons first appear
    std::vector<std::string> countKeys;          // the counts' keys with their sprites and frames, by number less one
    std::vector<CountHistoryRow> countRows;      // in the order the tests and sides first appear
};

// The history's ratios as series (noisePercent: the change lines' rule), and
// its counts' work per frame, from the counts' documents, judged by their
// own threshold (countNoisePercent).
HistorySummary SummariseHistory(std::vector<SavedMeasurement> measurements, double noisePercent,
                                const std::vector<std::string>& countDocuments = {},
                                double countNoisePercent = kCountNoisePercent);
