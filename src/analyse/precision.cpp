/*
 * Judges each test of a measurement against its precision goal, picks the tests that need another
 * run and names what ended the measurement. CheckBeforeNextRun summarises the runs so far and
 * hands each summary to PrecisionOfTest, which sets a state and, where it can, a forecast; a test
 * left kShort is marked for the next run, unless the time cap clears the marks. StopReasonOf reads
 * the same states at the end, so a test still kShort there stands for the time cap.
 */
#include "analyse/precision.h"

#include <algorithm>
#include <cmath>

namespace {

// The wall time of one of the test's runs so far, windows, files and the
// machine's probes before each trial included: its pace.
double SecondsPerRun(const TestSummary& test)
{
    double seconds = 0;
    for (const RunSummary& run : test.runSummaries)
        for (const TrialSummary& trial : run.trials)
            seconds += trial.machine.probeSeconds + trial.wallSeconds;
    // With no runs this would divide by zero, so both callers check test.runs first.
    return seconds / static_cast<double>(test.runs);
}

// The runs at which a ratio's interval would reach within stopAt of its
// figure: where the machine's states carried it, as they carry it further;
// else as 1 / sqrt(runs) from here.
int RunsWithin(const RatioSummary& ratio, int runs, double stopAt)
{
    // The interval is symmetric in logarithms and its upper side reaches further as a ratio, so
    // log1p gives the limit for that side.
    if (ratio.spread && ratio.spread->carriedBy)
        return RunsWithinOnTheState(*ratio.spread->carriedBy, runs, std::log1p(stopAt));
    // At 10 runs, a half-width of 0.09 against a limit of 0.045 gives a share of 2, hence 40 runs.
    // The caller has made sure that halfWidth is set.
    const double share = *ratio.halfWidth / stopAt;
    return static_cast<int>(std::ceil(runs * share * share));
}

}  // namespace

TestPrecision PrecisionOfTest(const PrecisionGoal& goal, const TestSummary& test)
{
    TestPrecision precision;
    bool everyIntervalDrawn = true;
    double widest = 0;
    for (const Comparison& comparison : test.comparisons) {
        if (comparison.ratio.halfWidth)
            widest = std::max(widest, *comparison.ratio.halfWidth);
        else
            everyIntervalDrawn = false;
    }
    if (everyIntervalDrawn)
        precision.halfWidth = widest;
    const bool enoughRuns = test.runs >= goal.minimumRuns;
    const double stopAt = kStopMargin * goal.percent / 100;
    // Before the minimum runs a test is neither met nor unreachable. The cap is tested last, so a
    // goal reached on the final run counts as met.
    if (enoughRuns && everyIntervalDrawn && widest <= stopAt)
        precision.state = TestPrecisionState::kMet;
    else if (enoughRuns && !everyIntervalDrawn)
        precision.state = TestPrecisionState::kUnreachable;
    else if (test.runs >= goal.maximumRuns)
        precision.state = TestPrecisionState::kRunCap;
    // A capped test gets a forecast too; one that is narrow enough but short of the minimum runs
    // gets none.
    if (precision.state != TestPrecisionState::kMet && everyIntervalDrawn && widest > stopAt && test.runs > 0) {
        int runs = 0;
        for (const Comparison& comparison : test.comparisons)
            runs = std::max(runs, RunsWithin(comparison.ratio, test.runs, stopAt));
        precision.runsForGoal = std::max(runs, goal.minimumRuns);
        precision.secondsForGoal = SecondsPerRun(test) * (*precision.runsForGoal - test.runs);
    }
    return precision;
}

PrecisionCheck CheckBeforeNextRun(const PrecisionGoal& goal, const Measurement& measurement,
                                  const EarlierRunsByTest& earlier, StateFits* fits)
{
    PrecisionCheck check;
    double nextRunSeconds = 0;
    const std::vector<TestSummary> summaries = SummariseTests(measurement.sides, measurement.tests, earlier, fits);
    for (const TestSummary& test : summaries) {
        check.tests.push_back(PrecisionOfTest(goal, test));
        const bool needed = check.tests.back().state == TestPrecisionState::kShort;
        check.nextRun.push_back(needed);
        if (needed && test.runs > 0)
            nextRunSeconds += SecondsPerRun(test);
    }
    // The next run is judged as a whole: with 50 s of 60 spent and two tests at 6 s each, 62 s
    // passes the cap and neither runs. Their states stay kShort.
    if (goal.maxSeconds && measurement.wallSeconds + nextRunSeconds > *goal.maxSeconds)
        check.nextRun.assign(check.nextRun.size(), false);
    return check;
}

StopReason StopReasonOf(const std::vector<TestPrecision>& tests, bool interrupted)
{
    const auto any = [&tests](TestPrecisionState state) {
        return std::any_of(tests.begin(), tests.end(), [state](const TestPrecision& t) { return t.state == state; });
    };
    if (interrupted)
        return StopReason::kInterrupted;
    // The order ranks the reasons: one short test outweighs others that were capped or
    // unreachable.
    if (any(TestPrecisionState::kShort))
        return StopReason::kTimeCap;
    if (any(TestPrecisionState::kRunCap))
        return StopReason::kRunCap;
    if (any(TestPrecisionState::kUnreachable))
        return StopReason::kUnreachable;
    return StopReason::kGoalMet;
}

const char* StopReasonKey(StopReason reason)
{
    switch (reason) {
    case StopReason::kGoalMet: return "goal-met";
    case StopReason::kRunCap: return "run-cap";
    case StopReason::kUnreachable: return "unreachable";
    case StopReason::kTimeCap: return "time-cap";
    case StopReason::kInterrupted: break;
    }
    return "interrupted";
}
