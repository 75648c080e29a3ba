#pragma once

// One pass from what was measured to every figure the reports and the
// exports show: per trial its frame-time summary and rate; per test and side
// the counts and frame times over the runs; per test each side's ratio to
// the first side, with its interval and verdict; per sweep the rates, slopes
// and sprites held at 60 and 30 fps. The renderers read these and compute
// nothing of their own.

#include "analyse/precision.h"
#include "analyse/sweep_figures.h"
#include "analyse/test_summary.h"

#include <optional>
#include <vector>

// Where a measurement made to a precision goal ended.
struct PrecisionSummary {
    PrecisionGoal goal;
    std::vector<TestPrecision> tests;  // by position in the tests
    StopReason stop = StopReason::kGoalMet;
    double wallSeconds = 0;
};

struct MeasurementSummary {
    std::vector<Side> sides;
    std::vector<TestSummary> tests;
    bool interrupted = false;
    std::optional<PrecisionSummary> precision;  // with a goal
    // Where a history was read and this measurement of a fixed number of
    // runs could not take its intervals from the machine's spread yet: how
    // many earlier measurements of its kind the history holds, and how many
    // more the spread needs, at most over its tests.
    struct HistoryShort {
        int earlier = 0, more = 0;
    };
    std::optional<HistoryShort> historyShort;
};

struct SweepPointSummary {
    int sprites = 0;
    std::vector<double> framesPerSecond;  // by position in the sides: the median over the runs
    std::vector<RunSummary> runs;
};

struct SweepSideSummary {
    std::optional<double> slope;
    CountAtRate at60, at30;
};

struct SweepTestSummary {
    TestRow test;
    std::vector<SweepPointSummary> points;
    std::vector<SweepSideSummary> sides;  // by position in the sides
};

struct SweepSummary {
    std::vector<Side> sides;
    std::vector<SweepTestSummary> tests;
    bool interrupted = false;
};

// The analysed result: a measurement's, or a sweep's.
struct Analysis {
    MeasurementSummary measurement;
    std::optional<SweepSummary> sweep;
    bool interrupted = false;  // either ended early
};

SweepPointSummary SummarisePoint(const SweepPoint& point, size_t sideCount);

// Each test's intervals are drawn at the spread of its earlier runs where
// they give it; earlier holds an entry for each test where a history was
// read, empty or not.
Analysis Analyse(const Measurement& measurement, const Sweep* sweep,
                 const std::optional<PrecisionGoal>& goal = std::nullopt, const EarlierRunsByTest& earlier = {});
