#pragma once

// The figures of one test: per trial its frame-time summary and rate, per
// side the counts and frame times over the runs, and each side's ratio to
// the first side with its interval and verdict.

#include "analyse/statistics.h"
#include "measure/trials.h"

#include <map>
#include <string>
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
    Histogram frameTimeHistogram; // of the same frames
    double startupMs = 0;               // the median over the runs
    double steadyFramesPerSecond = 0;   // the median over the runs
    // The trials' rates: their geometric mean with its interval, as the
    // ratios have theirs; none while a trial showed no frame.
    std::optional<LogEstimate> rate;
};

// A side against the first side of the list.
struct Comparison {
    Side side;
    Side baseline;
    RatioSummary ratio;        // of the trials' rates: frames over the time to the last frame
    RatioSummary steadyRatio;  // of the rates after each trial's start-up
    std::optional<long long> countPercent;  // of the frame counts, as the single-run report compares them
};

struct TestSummary {
    TestRow test;
    int runs = 0;
    std::vector<RunSummary> runSummaries;
    std::vector<SideSummary> sides;         // by position in the sides
    std::vector<Comparison> comparisons;    // every side after the first, in order
    // The machine's speed while the test ran: each CPU's median blit probe
    // time over its trials, in milliseconds to the microsecond, by CPU
    // number; empty where none was probed.
    std::map<int, double> blitProbeMs;
};

// The runs of earlier measurements of a test on the same machine with the
// same settings, row by row: each interval is drawn at their spread where
// they give it (see MeanAndErrorFromEarlier).
struct EarlierRuns {
    std::vector<EarlierLogs> rates;   // logs of each side's rates, by position in the sides
    std::vector<EarlierLogs> ratios;  // logs of each side's ratio to the first, every side after it
};

// Of each test measured, by its name.
using EarlierRunsByTest = std::map<std::string, EarlierRuns>;

// The earlier runs of a test; none where it has none.
const EarlierRuns& EarlierRunsOf(const EarlierRunsByTest& earlier, const TestRow& test);

// How much the machine's moments inflate each kind of row, pooled over the
// tests of a measurement: each side's rate, and each side's ratio to the
// first with and without start-up, by position in the sides (the ratios'
// first entry unused).
struct PooledRows {
    std::vector<std::optional<PooledInflation>> rates, ratios, steadyRatios;
};

TrialSummary SummariseTrial(const TrialResult& trial);
RunSummary SummariseRun(const RunResult& run);

// A test on its own: its intervals pooled over its own rows only.
TestSummary SummariseTest(const std::vector<Side>& sides, const TestRuns& runs, const EarlierRuns& earlier = {});

// Every test of a measurement, each row's interval pooled with the same
// row of the other tests: they ran at the same moments of the machine. The
// states carrying a history's spread are fitted afresh, or kept in fits.
std::vector<TestSummary> SummariseTests(const std::vector<Side>& sides, const std::vector<TestRuns>& tests,
                                        const EarlierRunsByTest& earlier = {}, StateFits* fits = nullptr);
