#pragma once

// One pass from what was measured to every figure the reports and the
// exports show: per trial its frame-time summary and rate; per test and side
// the counts and frame times over the runs; per test each side's ratio to
// the first side, with its interval and verdict; per sweep the rates, slopes
// and sprites held at 60 and 30 fps. The renderers read these and compute
// nothing of their own.

#include "analyse/precision.h"
#include "analyse/statistics.h"
#include "analyse/sweep_figures.h"
#include "measure/trials.h"

#include <optional>
#include <vector>

struct TrialSummary {
    int frames = 0;
    double seconds = 0;
    double framesPerSecond = 0;
    FrameTimeSummary frameTimes;
    SteadyPart steady;  // the start-up frames, and the rate after them
    std::vector<double> frameMs;  // as measured, for the exports
    double wallSeconds = 0;       // the whole trial, set-up and clean-up included
    TrialMachine machine;
};

struct RunSummary {
    int run = 0;
    std::vector<Side> order;            // the order the sides ran in
    std::vector<TrialSummary> trials;   // by position in the sides
};

struct SideSummary {
    CountSummary counts;
    FrameTimeSummary frameTimes;  // every frame of every run, pooled
    double startupMs = 0;               // the median over the runs
    double steadyFramesPerSecond = 0;   // the median over the runs
};

// A side against the first side of the list.
struct Comparison {
    Side side = Side::kSFML;
    Side baseline = Side::kSDL;
    RatioSummary ratio;        // of the trials' rates: frames over the time to the last frame
    RatioSummary steadyRatio;  // of the rates after each trial's start-up
    RatioSummary countRatio;   // of the frame counts, as the single-run report compares them
};

struct TestSummary {
    int test = 0;
    int runs = 0;
    std::vector<RunSummary> runSummaries;
    std::vector<SideSummary> sides;         // by position in the sides
    std::vector<Comparison> comparisons;    // every side after the first, in order
};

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
    int test = 0;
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

TrialSummary SummariseTrial(const TrialResult& trial);
TestSummary SummariseTest(const std::vector<Side>& sides, const TestRuns& runs);
SweepPointSummary SummarisePoint(const SweepPoint& point, size_t sideCount);

Analysis Analyse(const Measurement& measurement, const Sweep* sweep,
                 const std::optional<PrecisionGoal>& goal = std::nullopt);
