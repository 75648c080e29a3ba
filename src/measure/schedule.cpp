/*
 * Runs the trials one after another: the warm-up runs, then the measured ones, each going through
 * the tests and, within a test, through the sides in that run's order. The runTrial lambda does
 * one trial and fills its result, while a single TrialStep and a single frame-time buffer are
 * reused throughout. Warm-up results reach the afterTrial hook but are not stored. A stop request
 * makes runTrial return false, and the schedule then returns the runs completed so far.
 */
#include "measure/schedule.h"

#include "measure/machine_state.h"
#include "process/error_stream.h"
#include "sides/shared/stop.h"
#include "tables/tests.h"

#include <algorithm>
#include <chrono>

namespace {

// Calling an empty std::function throws, so hooks that may be unset go through here.
template <typename Hook, typename... Arguments>
void Call(const Hook& hook, const Arguments&... arguments)
{
    if (hook)
        hook(arguments...);
}

}  // namespace

Measurement RunSchedule(const Options& options, const Placement& placement, const ScheduleHooks& hooks)
{
    Measurement measurement;
    measurement.sides = options.sides;
    // One entry per test is made up front, so a position means the same test here and in the
    // answer of testsForNextRun.
    for (int test : options.tests)
        measurement.tests.push_back({test, {}});

    const int sideCount = static_cast<int>(options.sides.size());
    const int trialsPerRun = sideCount * static_cast<int>(options.tests.size());
    TrialStep step;
    // With 3 sides, 2 tests, 1 warm-up and 5 measured runs this is 6 * 6 = 36. It is an upper
    // bound, since testsForNextRun can drop tests.
    step.trialCount = trialsPerRun * (options.warmup + options.runs);
    FrameTimes times;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    const auto secondsSince = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto runTrial = [&](Side side, TrialResult& result) {
        step.side = side;
        Call(hooks.beforeTrial, step);
        // The buffer still holds the previous trial's times, so it is prepared before each trial.
        PrepareFrameTimes(times, options.seconds);
        Trial trial;
        trial.seconds = options.seconds;
        trial.sprites = options.sprites;
        trial.frameTimes = &times;
        // The plain benchmark runs nothing between its trials.
        if (!options.plain) {
            const Clock::time_point probesStarted = Clock::now();
            result.machine.probes = ProbeCpuSpeeds(StartingCpus());
            result.machine.probeSeconds = secondsSince(probesStarted);
        }
        // Has to follow the probes, which move this thread across the CPUs and then put back the
        // set it had.
        PlaceTrialThread(placement, SideAt(side).besideXServer);
        const auto xServerCpuSeconds = [&placement]() {
            return placement.xServer ? CpuSecondsOf(*placement.xServer) : std::nullopt;
        };
        // Both CPU counters run from process start, so a trial's share is the difference of two
        // readings. The first is taken after the probes to keep their cost out.
        const double cpuBefore = ProcessCpuSeconds();
        const std::optional<double> xServerBefore = xServerCpuSeconds();
        const Clock::time_point trialStarted = Clock::now();
        result.machine.startSeconds = secondsSince(started);
        ErrorStreamCapture libraryMessages;
        result.frames = RunTest(TestAt(step.test), side, trial);
        result.libraryMessages = libraryMessages.Finish();
        result.wallSeconds = secondsSince(trialStarted);
        result.machine.cpuSeconds = ProcessCpuSeconds() - cpuBefore;
        // If the server was unknown or unreadable at either end, the field stays unset rather than
        // showing a false zero.
        if (const std::optional<double> xServerAfter = xServerCpuSeconds(); xServerBefore && xServerAfter)
            result.machine.xServerCpuSeconds = *xServerAfter - *xServerBefore;
        // Set before the stop check, so an interrupted schedule also reports how long it ran.
        measurement.wallSeconds = secondsSince(started);
        if (StopRequested())
            return false;
        result.frameMs = FrameDurationsMs(times);
        result.seconds = RecordedSeconds(times);
        Call(hooks.afterTrial, step, result);
        ++step.trialsDone;
        return true;
    };
    // Sides run in a changing order but are stored by their place in options.sides. With sides A,
    // B and order B, A, the first trial goes into slot 1. The side must be in the list, or the
    // index would be one past the end.
    const auto positionOf = [&](Side side) {
        return static_cast<size_t>(std::find(options.sides.begin(), options.sides.end(), side) - options.sides.begin());
    };

    for (const bool warmup : {true, false}) {
        step.warmup = warmup;
        step.runCount = warmup ? options.warmup : options.runs;
        for (step.run = 1; step.run <= step.runCount; ++step.run) {
            std::vector<bool> testRuns(measurement.tests.size(), true);
            // The first measured run is unconditional, as there is nothing yet to judge by. The
            // hook must return one entry per test, since the loop below indexes it by position.
            if (!warmup && step.run > 1 && hooks.testsForNextRun) {
                testRuns = hooks.testsForNextRun(measurement);
                // Leaves the loop over runs; the measured pass is the last, so this ends the
                // schedule.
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
                run.order = RunOrder(options.sides, step.run);
                run.trials.resize(options.sides.size());
                for (const Side side : run.order) {
                    if (!runTrial(side, run.trials[positionOf(side)])) {
                        // The unfinished run is dropped, so stored runs have every side. Tests
                        // earlier in the sequence may then hold one run more than later ones.
                        ReleaseSideCaches();
                        measurement.interrupted = true;
                        return measurement;
                    }
                }
                if (!warmup) {
                    // The run is moved from here, so the hook is given the stored one.
                    results.runs.push_back(std::move(run));
                    Call(hooks.afterMeasuredRun, step.test, results.runs.back());
                }
            }
            // Comes after all tests of a run, so they share the caches within it but not across
            // runs.
            ReleaseSideCaches();
        }
    }
    return measurement;
}
