/*
 * Runs the trials one after another and collects their results, telling the caller of its progress
 * through hooks. One TrialStep is updated in place and handed to the hooks, and one FrameTimes
 * buffer serves the trials in turn, so a result is taken out of it before the next trial starts.
 */
#include "schedule.h"

#include "bench/text_block.h"
#include "driver.h"

const char* SideName(Side side)
{
    return side == Side::kSDL ? "SDL" : "SFML";
}

Side FirstSide(int run)
{
    return run % 2 == 1 ? Side::kSDL : Side::kSFML;
}

namespace {

template <typename Hook, typename... Arguments>
void Call(const Hook& hook, const Arguments&... arguments)
{
    // An empty std::function would throw when called.
    if (hook)
        hook(arguments...);
}

}  // namespace

Measurement RunSchedule(const Options& options, const ScheduleHooks& hooks)
{
    Measurement measurement;
    for (int test : options.tests)
        measurement.tests.push_back({test, {}});

    const int pairsPerRun = static_cast<int>(options.tests.size());
    TrialStep step;
    // Two sides, 5 tests, 1 warm-up and 5 runs make 60 trials.
    step.trialCount = 2 * pairsPerRun * (options.warmup + options.runs);
    FrameTimes times;
    const auto runTrial = [&](Side side, TrialResult& result) {
        step.side = side;
        Call(hooks.beforeTrial, step);
        PrepareFrameTimes(times, options.seconds);
        const TestRow& row = TestAt(step.test);
        Trial trial;
        trial.seconds = options.seconds;
        trial.sprites = options.sprites;
        trial.frameTimes = &times;
        result.frames = (side == Side::kSDL ? row.sdl : row.sfml)(trial);
        // A stopped trial returns before afterTrial and before trialsDone grows, so it is not
        // counted.
        if (StopRequested())
            return false;
        result.frameMs = FrameDurationsMs(times);
        result.seconds = RecordedSeconds(times);
        Call(hooks.afterTrial, step, result);
        ++step.trialsDone;
        return true;
    };

    for (const bool warmup : {true, false}) {
        step.warmup = warmup;
        step.runCount = warmup ? options.warmup : options.runs;
        // The loop counts in step.run itself, which is how the hooks see the run number.
        for (step.run = 1; step.run <= step.runCount; ++step.run) {
            for (TestResults& results : measurement.tests) {
                step.test = results.test;
                if (!warmup)
                    Call(hooks.beforeMeasuredPair, step.test);
                PairResult pair;
                pair.run = step.run;
                pair.first = FirstSide(step.run);
                const Side second = pair.first == Side::kSDL ? Side::kSFML : Side::kSDL;
                // Returns a reference, so that runTrial fills the pair in place whichever side
                // goes first.
                const auto resultOf = [&](Side side) -> TrialResult& {
                    return side == Side::kSDL ? pair.sdl : pair.sfml;
                };
                // If the first trial is stopped, || skips the second. The pair is dropped, so runs
                // holds complete pairs.
                if (!runTrial(pair.first, resultOf(pair.first)) || !runTrial(second, resultOf(second))) {
                    ReleaseFontCache();
                    measurement.interrupted = true;
                    return measurement;
                }
                if (!warmup) {
                    results.runs.push_back(pair);
                    Call(hooks.afterMeasuredPair, step.test, results.runs.back());
                }
            }
            ReleaseFontCache();
        }
    }
    return measurement;
}
