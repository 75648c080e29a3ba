/*
 * Walks the plan's runs, tests and sides in nested loops and hands each combination to one trial.
 * RunSchedule edits a single TrialStep in place for the hooks to read, and lends one FrameTimes
 * buffer to every trial; RunTrialOf surrounds the runner's call with clock and CPU readings and
 * fills the TrialResult. A false from it passes through the runTrial lambda and ends the schedule
 * at once, marked interrupted, with only complete measured runs stored.
 */
#include "measure/schedule.h"

#include "measure/machine_state.h"
#include "process/error_stream.h"
#include "sides/shared/stop.h"
#include "tables/libraries.h"

#include <algorithm>
#include <chrono>

namespace {

// Calling an empty std::function throws, so a hook left unset is skipped here.
template <typename Hook, typename... Arguments>
void Call(const Hook& hook, const Arguments&... arguments)
{
    if (hook)
        hook(arguments...);
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One trial of the side, its thread placed for it, with what the machine
// and the libraries did meanwhile; false where a stop request ended it.
bool RunTrialOf(const MeasurementPlan& plan, const Placement& placement, const TrialRunner& trials, const Side& side,
                const TestRow& test, FrameTimes& times, Clock::time_point started, TrialResult& result)
{
    PrepareFrameTimes(times, plan.seconds);
    Trial trial;
    trial.seconds = plan.seconds;
    trial.sprites = plan.sprites;
    trial.frameTimes = &times;
    // Probing comes before the baselines below are read, so its CPU time is not charged to the
    // trial; its cost is kept apart in probeSeconds.
    if (plan.probeTheMachine) {
        const Clock::time_point probesStarted = Clock::now();
        result.machine.probes = ProbeCpuSpeeds(StartingCpus());
        result.machine.probeSeconds = SecondsSince(probesStarted);
    }
    // Done for every side, since the thread may still be on the CPU the previous trial was placed
    // on.
    PlaceTrialThread(placement, TraitsOf(side).besideXServer);
    const auto xServerCpuSeconds = [&placement]() {
        return placement.xServer ? CpuSecondsOf(*placement.xServer) : std::nullopt;
    };
    const double cpuBefore = ProcessCpuSeconds();
    const std::optional<double> xServerBefore = xServerCpuSeconds();
    const Clock::time_point trialStarted = Clock::now();
    result.machine.startSeconds = SecondsSince(started);
    ErrorStreamCapture libraryMessages;
    result.frames = trials.run(test, side, trial);
    result.libraryMessages = libraryMessages.Finish();
    result.wallSeconds = SecondsSince(trialStarted);
    result.machine.cpuSeconds = ProcessCpuSeconds() - cpuBefore;
    // Needs both readings: if the X server could not be read before or after, the field stays
    // empty rather than zero.
    if (const std::optional<double> xServerAfter = xServerCpuSeconds(); xServerBefore && xServerAfter)
        result.machine.xServerCpuSeconds = *xServerAfter - *xServerBefore;
    if (StopRequested())
        return false;
    result.frameMs = FrameDurationsMs(times);
    result.seconds = RecordedSeconds(times);
    return true;
}

}  // namespace

Measurement RunSchedule(const MeasurementPlan& plan, const Placement& placement, const ScheduleHooks& hooks,
                        const TrialRunner& trials)
{
    Measurement measurement;
    measurement.sides = plan.sides;
    for (const TestRow& test : plan.tests)
        measurement.tests.push_back({test, {}});

    // An upper bound: 2 sides, 3 tests, 1 warm-up and 5 measured runs give 6 * 6 = 36 trials,
    // fewer if testsForNextRun drops tests.
    const int trialsPerRun = static_cast<int>(plan.sides.size() * plan.tests.size());
    TrialStep step;
    step.trialCount = trialsPerRun * (plan.warmup + plan.runs);
    FrameTimes times;
    const Clock::time_point started = Clock::now();
    const auto runTrial = [&](const Side& side, TrialResult& result) {
        step.side = side;
        Call(hooks.beforeTrial, step);
        const bool ran = RunTrialOf(plan, placement, trials, side, step.test, times, started, result);
        measurement.wallSeconds = SecondsSince(started);
        if (!ran)
            return false;
        Call(hooks.afterTrial, step, result);
        ++step.trialsDone;
        return true;
    };
    // Sides run in the run's own order but are stored by their place in the plan, so one index
    // means the same side in every run. The side must be in the plan, or the index falls past the
    // end of trials.
    const auto positionOf = [&](const Side& side) {
        return static_cast<size_t>(std::find(plan.sides.begin(), plan.sides.end(), side) - plan.sides.begin());
    };

    for (const bool warmup : {true, false}) {
        step.warmup = warmup;
        step.runCount = warmup ? plan.warmup : plan.runs;
        for (step.run = 1; step.run <= step.runCount; ++step.run) {
            std::vector<bool> testRuns(measurement.tests.size(), true);
            // The first measured run takes every test, as the hook has nothing to judge before it.
            // The hook must return one entry per test.
            if (!warmup && step.run > 1 && hooks.testsForNextRun) {
                testRuns = hooks.testsForNextRun(measurement);
                if (std::find(testRuns.begin(), testRuns.end(), true) == testRuns.end())
                    break;
            }
            for (size_t position = 0; position < measurement.tests.size(); ++position) {
                if (!testRuns[position])
                    continue;
                TestRuns& results = measurement.tests[position];
                step.test = results.test;
                if (!warmup)
                    Call(hooks.beforeMeasuredRun, step.test);
                RunResult run;
                run.run = step.run;
                run.order = RunOrder(plan.sides, step.run);
                run.trials.resize(plan.sides.size());
                for (const Side& side : run.order) {
                    if (!runTrial(side, run.trials[positionOf(side)])) {
                        // This return bypasses the release at the end of the run, so the caches
                        // are let go here too.
                        trials.releaseCaches();
                        measurement.interrupted = true;
                        return measurement;
                    }
                }
                // Warm-up results are dropped here. A measured run is stored only once every side
                // has finished.
                if (!warmup) {
                    results.runs.push_back(std::move(run));
                    Call(hooks.afterMeasuredRun, step.test, results.runs.back());
                }
            }
            trials.releaseCaches();
        }
    }
    return measurement;
}
