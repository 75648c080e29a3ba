#pragma once

// Measuring until the answer is known: a goal for the width of every
// ratio's interval, which tests still need a run to reach it, and why a
// measurement made to it ended.

#include "analyse/test_summary.h"
#include "measure/trials.h"

#include <optional>
#include <vector>

// A test stops once its intervals are within this share of the goal. An
// interval that stops a measurement the moment it is narrow enough is, more
// often than its label says, narrow by chance; stopping a little past the
// goal, and never before kMinimumPrecisionRuns, keeps the interval at the
// stop at 95 % coverage or within a point and a half of it.
constexpr double kStopMargin = 0.9;

// The fewest runs a --precision measurement stops after: fewer tell too
// little about their own spread for an interval that happens to come out
// narrow to be believed.
constexpr int kMinimumPrecisionRuns = 10;

struct PrecisionGoal {
    double percent = 5;  // each interval within this percentage of its figure, on both sides
    int minimumRuns = kMinimumPrecisionRuns;
    int maximumRuns = 200;             // per test
    std::optional<double> maxSeconds;  // of wall time, over the whole measurement
};

enum class TestPrecisionState {
    kShort,        // it needs another run
    kMet,          // every ratio's interval is within the goal, with the margin
    kUnreachable,  // a ratio that has no interval after the minimum runs: a side failed or showed nothing
    kRunCap,       // the runs reached the cap first
};

struct TestPrecision {
    TestPrecisionState state = TestPrecisionState::kShort;
    // The widest half-width over the test's ratios, as a fraction of its
    // figure; none while any ratio has no interval.
    std::optional<double> halfWidth;
    // Short of the goal: the runs that would meet it, were each interval to
    // narrow as 1 / sqrt(runs) from here, or as the machine's states allow
    // where they carried it (far slower where they last long), and the wall
    // time the runs beyond those made would take at the test's pace so far.
    std::optional<int> runsForGoal;
    double secondsForGoal = 0;
};

TestPrecision PrecisionOfTest(const PrecisionGoal& goal, const TestSummary& test);

// Where each test (by position) stands before another run, and whether it
// needs the run. None does once every test is done, or when the run, at the
// pace of the runs made so far, would end past the time cap. The loop that
// asks after every run keeps its rows' fits in fits.
struct PrecisionCheck {
    std::vector<TestPrecision> tests;
    std::vector<bool> nextRun;
};
PrecisionCheck CheckBeforeNextRun(const PrecisionGoal& goal, const Measurement& measurement,
                                  const EarlierRunsByTest& earlier = {}, StateFits* fits = nullptr);

enum class StopReason {
    kGoalMet,      // every test met the goal
    kRunCap,       // a test reached the cap on runs short of it
    kUnreachable,  // a test could not have an interval
    kTimeCap,      // the time cap came before a test met the goal
    kInterrupted,  // a stop signal
};

// The reason that ended the measurement, from where each test stands at its
// end: a test still short of the goal was stopped by the time cap.
StopReason StopReasonOf(const std::vector<TestPrecision>& tests, bool interrupted);

// The report's and the exports' names: "goal-met", "run-cap", ...
const char* StopReasonKey(StopReason reason);
