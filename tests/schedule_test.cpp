// The schedule, the sweep and the precision stop rule, driven by the fake
// side: which trials run in which order, what they are given, what is kept
// of them, and where a stop request or the goal ends them. No window opens.

#include "analyse/analysis.h"
#include "driver/commands.h"
#include "fake_side.h"
#include "measure/count.h"
#include "measure/schedule.h"
#include "measure/sweep.h"
#include "report/measurement_report.h"
#include "settings/options.h"
#include "tables/tests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <sstream>

namespace {

MeasurementPlan PlanOf(const std::vector<Workload>& tests, int runs, int warmup = 0)
{
    MeasurementPlan plan;
    for (const Workload workload : tests)
        plan.tests.push_back(TestOf(workload));
    plan.sides = DefaultSides();
    plan.runs = runs;
    plan.warmup = warmup;
    plan.seconds = 0.25;
    plan.sprites = 123;
    plan.probeTheMachine = false;
    return plan;
}

std::vector<std::string> KeysOf(const std::vector<Side>& sides)
{
    std::vector<std::string> keys;
    for (const Side& side : sides)
        keys.push_back(side.key);
    return keys;
}

// Each trial's frames say which trial it was: 10 + its number, 4 ms each.
FakeFrames NumberedFrames()
{
    return [](const FakeTrialCall&, int number) { return std::vector<double>(static_cast<size_t>(10 + number), 4.0); };
}

// Warm-ups first, then the measured runs; in each run every test in turn,
// every side of it, the first side turning from run to run. Each trial is
// given the plan's budget and sprites, and what it showed is kept by side,
// the warm-ups' not at all; the caches go after every run.
TEST(Schedule, RunsEachTestOnEverySideInTurnAfterTheWarmUps)
{
    FakeSide fake(NumberedFrames());
    int measuredRunsHeard = 0;
    std::vector<int> trialsDoneHeard;
    ScheduleHooks hooks;
    hooks.beforeTrial = [&](const TrialStep& step) {
        trialsDoneHeard.push_back(step.trialsDone);
        EXPECT_EQ(step.trialCount, 16);
    };
    hooks.afterMeasuredRun = [&](const TestRow&, const RunResult&) { ++measuredRunsHeard; };
    const Measurement measurement = RunSchedule(PlanOf({kSprites, kStaticText}, 3, 1), Placement(), hooks, fake.Trials());

    const std::vector<std::string> sdlFirst = {"sdl", "sfml"}, sfmlFirst = {"sfml", "sdl"};
    std::vector<std::pair<std::string, std::string>> expected;
    for (const auto& order : {sdlFirst, sdlFirst, sfmlFirst, sdlFirst})  // the warm-up, then runs 1 to 3
        for (const char* test : {"sprites", "static-text"})
            for (const std::string& side : order)
                expected.emplace_back(test, side);
    ASSERT_EQ(fake.calls().size(), expected.size());
    for (size_t call = 0; call < expected.size(); ++call) {
        EXPECT_EQ(fake.calls()[call].test.name, expected[call].first) << "trial " << call;
        EXPECT_EQ(fake.calls()[call].side, expected[call].second) << "trial " << call;
        EXPECT_EQ(fake.calls()[call].seconds, 0.25);
        EXPECT_EQ(fake.calls()[call].sprites, 123);
        EXPECT_EQ(trialsDoneHeard[call], static_cast<int>(call));
    }
    EXPECT_EQ(fake.trialsAtEachRelease(), (std::vector<int>{4, 8, 12, 16}));
    EXPECT_EQ(measuredRunsHeard, 6);
    EXPECT_FALSE(measurement.interrupted);

    ASSERT_EQ(measurement.tests.size(), 2u);
    for (size_t position = 0; position < 2; ++position) {
        const TestRuns& test = measurement.tests[position];
        ASSERT_EQ(test.runs.size(), 3u);
        for (int r = 0; r < 3; ++r) {
            const RunResult& run = test.runs[static_cast<size_t>(r)];
            EXPECT_EQ(run.run, r + 1);
            EXPECT_EQ(KeysOf(run.order), r == 1 ? sfmlFirst : sdlFirst);
            // The call that ran each side, counted past the warm-up's four.
            const int first = 4 + 4 * r + 2 * static_cast<int>(position);
            const int sdlCall = first + (r == 1 ? 1 : 0), sfmlCall = first + (r == 1 ? 0 : 1);
            EXPECT_EQ(run.trials[0].frames, 10 + sdlCall) << "run " << r + 1;
            EXPECT_EQ(run.trials[1].frames, 10 + sfmlCall) << "run " << r + 1;
            EXPECT_EQ(run.trials[0].frameMs, std::vector<double>(static_cast<size_t>(10 + sdlCall), 4.0));
            EXPECT_NEAR(run.trials[1].seconds, (10 + sfmlCall) * 0.004, 1e-9);
        }
    }
}

// After the first run only the tests the stop rule names run again, each
// still taking its turn at which side goes first; when it names none, the
// schedule ends.
TEST(Schedule, OnlyTheTestsTheStopRuleNamesRunAgain)
{
    const struct {
        const char* name;
        std::vector<bool> next;
        size_t staticRuns, dynamicRuns;
    } cases[] = {
        {"one test known", {false, true}, 1, 3},
        {"both known", {false, false}, 1, 1},
    };
    for (const auto& c : cases) {
        FakeSide fake(SteadyFrames(20, 5));
        const MeasurementPlan plan = PlanOf({kStaticText, kDynamicText}, 3);
        ScheduleHooks hooks;
        int asked = 0;
        hooks.testsForNextRun = [&](const Measurement&) {
            ++asked;
            return c.next;
        };
        const Measurement measurement = RunSchedule(plan, Placement(), hooks, fake.Trials());
        ASSERT_EQ(measurement.tests.size(), 2u);
        EXPECT_EQ(measurement.tests[0].runs.size(), c.staticRuns) << c.name;
        EXPECT_EQ(measurement.tests[1].runs.size(), c.dynamicRuns) << c.name;
        for (const TestRuns& test : measurement.tests)
            for (size_t r = 0; r < test.runs.size(); ++r)
                EXPECT_EQ(test.runs[r].order, RunOrder(plan.sides, static_cast<int>(r) + 1)) << c.name;
        EXPECT_EQ(asked, c.dynamicRuns == 1 ? 1 : 2) << c.name;
        EXPECT_EQ(fake.calls().size(), 2 * (c.staticRuns + c.dynamicRuns)) << c.name;
    }
}

// A stop request at any moment drops the trial under way, starts no other,
// and keeps the runs in which every side completed; the caches still go.
TEST(Schedule, AStopRequestKeepsOnlyTheRunsThatCompleted)
{
    const struct {
        const char* name;
        bool beforeTheSchedule;
        int trial, afterFrames;  // where the stop comes; trial -1: none
        size_t runsKept;
    } cases[] = {
        {"no stop", false, -1, 0, 3},
        {"before the schedule starts", true, -1, 0, 0},
        {"before the first frame", false, 0, 0, 0},
        {"in the first trial", false, 0, 7, 0},
        {"in the second side's trial", false, 1, 7, 0},
        {"between runs", false, 2, 0, 1},
        {"in the last trial", false, 5, 19, 2},
    };
    for (const auto& c : cases) {
        FakeSide fake(SteadyFrames(20, 5));
        if (c.beforeTheSchedule)
            RequestStop();
        if (c.trial >= 0)
            fake.StopInTrial(c.trial, c.afterFrames);
        const Measurement measurement = RunSchedule(PlanOf({kStaticText}, 3), Placement(), {}, fake.Trials());
        const bool stopped = c.beforeTheSchedule || c.trial >= 0;
        EXPECT_EQ(measurement.interrupted, stopped) << c.name;
        ASSERT_EQ(measurement.tests.size(), 1u);
        EXPECT_EQ(measurement.tests[0].runs.size(), c.runsKept) << c.name;
        const size_t trialsRun = stopped ? static_cast<size_t>(std::max(c.trial, 0)) + 1 : 6;
        EXPECT_EQ(fake.calls().size(), trialsRun) << c.name;
        ASSERT_FALSE(fake.trialsAtEachRelease().empty()) << c.name;
        EXPECT_EQ(fake.trialsAtEachRelease().back(), static_cast<int>(trialsRun)) << c.name;
    }
}

// Each sprite test from 250 sprites, doubling, until the caller's rule ends
// it; the text tests are not swept; a stop request keeps the points done.
TEST(Sweep, DoublesTheSpritesUntilTheRuleEndsEachTest)
{
    const struct {
        const char* name;
        int stopTrial;  // -1: none
        std::vector<int> sprites;  // the points kept of the first test
        size_t testsKept;
        bool interrupted;
    } cases[] = {
        {"no stop", -1, {250, 500, 1000, 2000}, 2, false},
        {"stopped at the third point", 4, {250, 500}, 1, true},
    };
    for (const auto& c : cases) {
        // Fewer frames as the sprites grow: 200 at 250 sprites, 25 at 2000.
        FakeSide fake([](const FakeTrialCall& call, int) {
            return std::vector<double>(static_cast<size_t>(50000 / call.sprites), 10.0);
        });
        if (c.stopTrial >= 0)
            fake.StopInTrial(c.stopTrial, 3);
        std::vector<std::pair<std::string, int>> pointsHeard;
        const Sweep sweep = RunSweep(
            PlanOf({kSprites, kStaticText, kRotatingSprites}, 1), Placement(), {},
            [&](const TestRow& test, int sprites) { pointsHeard.emplace_back(test.name, sprites); },
            [](const SweepPoint& point) { return point.runs[0].trials[0].frames < 30; }, fake.Trials());
        EXPECT_EQ(sweep.interrupted, c.interrupted) << c.name;
        ASSERT_EQ(sweep.tests.size(), c.testsKept) << c.name;
        EXPECT_EQ(sweep.tests[0].test, TestOf(kSprites));
        std::vector<int> sprites;
        for (const SweepPoint& point : sweep.tests[0].points)
            sprites.push_back(point.sprites);
        EXPECT_EQ(sprites, c.sprites) << c.name;
        if (c.testsKept == 2) {
            EXPECT_EQ(sweep.tests[1].test, TestOf(kRotatingSprites));
        }
        for (const FakeTrialCall& call : fake.calls())
            EXPECT_NE(call.test, TestOf(kStaticText)) << c.name;
        EXPECT_EQ(pointsHeard.front(), std::make_pair(std::string("sprites"), 250));
        EXPECT_EQ(pointsHeard.size(), c.interrupted ? 3u : 8u) << c.name;
    }
}

// Frames of 10 ms on SDL's side and 20 ms on SFML's, within half a percent
// from trial to trial; on SFML's side of the noisy test (dynamic text)
// anywhere from 10 ms to 30 ms; none at all on SFML's side of a failing one (sprites).
FakeFrames FramesForTheGoal()
{
    return [](const FakeTrialCall& call, int number) {
        if (call.side == "sfml" && call.test == TestOf(kSprites))
            return std::vector<double>();
        const double jitter = 1 + 0.005 * (number % 3 - 1);
        double ms = call.side == "sdl" ? 10 * jitter : 20 * jitter;
        if (call.side == "sfml" && call.test == TestOf(kDynamicText))
            ms = 10 + 5 * (number * 7 % 5);
        return std::vector<double>(50, ms);
    };
}

struct ToTheGoal {
    Measurement measurement;
    Analysis analysis;
    std::string report;
};

// The schedule to a precision goal, as the driver runs it: before each run
// the stop rule names the tests still short of it; then the analysis and
// the report.
ToTheGoal MeasureToTheGoal(const PrecisionGoal& goal, const std::vector<Workload>& tests, FakeSide& fake)
{
    ScheduleHooks hooks;
    hooks.testsForNextRun = [&goal](const Measurement& soFar) { return CheckBeforeNextRun(goal, soFar).nextRun; };
    ToTheGoal done;
    done.measurement = RunSchedule(PlanOf(tests, goal.maximumRuns), Placement(), hooks, fake.Trials());
    done.analysis = Analyse(done.measurement, nullptr, goal);
    MeasurementSettings settings;
    settings.runs = goal.maximumRuns;
    std::ostringstream report;
    WriteMeasurementReport(report, done.analysis.measurement, settings);
    done.report = report.str();
    return done;
}

bool Holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A steady test stops at the fewest runs once its interval is within the
// goal, a noisy one at the cap on runs, one with a side that shows nothing
// once the fewest runs show it has no interval, and any of them at a stop
// request; the report's first line says which, and each test's line why.
TEST(StopRule, EachTestStopsWhenItsGoalIsMetOrCannotBeAndTheReportSaysWhy)
{
    const struct {
        const char* name;
        std::vector<Workload> tests;
        int stopTrial;  // -1: none
        std::vector<size_t> runs;  // each test's
        StopReason stop;
        std::vector<std::string> said;
    } cases[] = {
        {"steady", {kStaticText}, -1, {6}, StopReason::kGoalMet, {"every test met it", "(goal +-5%: met)"}},
        {"steady and noisy", {kStaticText, kDynamicText}, -1, {6, 12}, StopReason::kRunCap,
         {"1 of 2 tests met it", "the cap of 12 runs stopped the rest.", "(goal +-5%: not met in 12 runs"}},
        {"a side shows nothing", {kSprites, kStaticText}, -1, {6, 6}, StopReason::kUnreachable,
         {"the rest cannot: a side showed no frame in a run.", "cannot be met: a side showed no frame in a run"}},
        {"interrupted", {kStaticText, kDynamicText}, 13, {3, 3}, StopReason::kInterrupted,
         {"0 of 2 tests met it", "interrupted before the rest did.", "not met: interrupted"}},
    };
    for (const auto& c : cases) {
        FakeSide fake(FramesForTheGoal());
        if (c.stopTrial >= 0)
            fake.StopInTrial(c.stopTrial, 10);
        PrecisionGoal goal;
        goal.minimumRuns = 6;
        goal.maximumRuns = 12;
        const ToTheGoal done = MeasureToTheGoal(goal, c.tests, fake);
        ASSERT_EQ(done.measurement.tests.size(), c.runs.size()) << c.name;
        for (size_t test = 0; test < c.runs.size(); ++test)
            EXPECT_EQ(done.measurement.tests[test].runs.size(), c.runs[test]) << c.name << ", test " << test;
        ASSERT_TRUE(done.analysis.measurement.precision) << c.name;
        EXPECT_EQ(done.analysis.measurement.precision->stop, c.stop) << c.name << "\n" << done.report;
        for (const std::string& part : c.said)
            EXPECT_TRUE(Holds(done.report, part)) << c.name << ": " << part << "\n" << done.report;
    }
}

// The plain benchmark, stopped at any moment: each test's report that
// completed, the heading of the one under way and nothing after it, no
// prompt, and 128 + the signal as the exit status.
TEST(Interruption, ThePlainBenchmarkEndsWithTheTestsThatCompletedAndTheSignalsStatus)
{
    const struct {
        const char* name;
        int trial, afterFrames, signal;
        int testsReported;  // completed; the next one's heading is the last line
    } cases[] = {
        {"before the first frame", 0, 0, SIGINT, 0},
        {"in the first test's second side", 1, 30, SIGINT, 0},
        {"between the tests", 2, 0, SIGTERM, 1},
        {"in the last test", 9, 5, SIGINT, 4},
    };
    for (const auto& c : cases) {
        FakeSide fake(SteadyFrames(40, 12.5));
        fake.StopInTrial(c.trial, c.afterFrames, c.signal);
        std::ostringstream output;
        std::streambuf* const standardOutput = std::cout.rdbuf(output.rdbuf());
        const int status = MeasureCommand(Options(), std::nullopt, {}, fake.Trials());
        std::cout.rdbuf(standardOutput);
        EXPECT_EQ(status, 128 + c.signal) << c.name;
        EXPECT_EQ(fake.calls().size(), static_cast<size_t>(c.trial + 1)) << c.name;
        const std::string text = output.str();
        EXPECT_FALSE(Holds(text, "Press enter")) << c.name << "\n" << text;
        const std::string heading = TestSequence()[static_cast<size_t>(c.testsReported)].heading;
        ASSERT_GE(text.size(), heading.size() + 1) << c.name;
        EXPECT_EQ(text.substr(text.size() - heading.size() - 1), heading + "\n") << c.name << "\n" << text;
        for (size_t test = 0; test < TestSequence().size(); ++test)
            EXPECT_EQ(Holds(text, TestSequence()[test].heading), static_cast<int>(test) <= c.testsReported) << c.name;
    }
}

// A count of each side's frames the test gives: 1000 instructions a frame
// times (its workload + 1) on SDL's side, twice that on SFML's; a stop request
// from the count of that number (from 0), as it ends.
SideCounter FakeCounter(const CountPlan& plan, std::atomic<int>& started, int stopAt)
{
    return [&plan, &started, stopAt](const Side& side, const TestRow& test) {
        SideCount counted;
        counted.frames = plan.frames;
        const unsigned long long perFrame = 1000ull * static_cast<unsigned long long>(test.workload + 1);
        counted.instructions = perFrame * plan.frames * (side.key == "sdl" ? 1 : 2);
        if (started++ == stopAt)
            RequestStop();
        return counted;
    };
}

// Every side of every test counted once and heard as it ends; after a stop
// request none starts, those that had not are marked not reached, and the
// ones that had keep their counts. The jobs are taken in order, so the
// counted ones come first, however many run at once.
TEST(CountSchedule, EachSideIsCountedOnceAndAStopLeavesTheRestNotReached)
{
    const struct {
        const char* name;
        int stopAt;  // -1: none
    } cases[] = {{"whole", -1}, {"stopped at the first", 0}, {"stopped at the third", 2}};
    for (const auto& c : cases) {
        const StopRequestScope stopRequests;
        CountPlan plan;
        plan.tests = {TestOf(kSprites), TestOf(kStaticText), TestOf(kDynamicText)};
        plan.sides = DefaultSides();
        plan.frames = 7;
        std::atomic<int> started{0};
        std::vector<std::pair<size_t, size_t>> heard;
        const auto hear = [&](size_t test, size_t side, const SideCount&) { heard.emplace_back(test, side); };
        const Count count = RunCount(plan, FakeCounter(plan, started, c.stopAt), hear);
        EXPECT_EQ(count.interrupted, c.stopAt >= 0) << c.name;
        EXPECT_EQ(heard.size(), static_cast<size_t>(started.load())) << c.name;
        ASSERT_EQ(count.tests.size(), 3u);
        size_t reached = 0;
        bool notReachedSeen = false;
        for (size_t t = 0; t < 3; ++t)
            for (size_t side = 0; side < 2; ++side) {
                const SideCount& counted = count.tests[t].sides[side];
                if (!counted.reached) {
                    notReachedSeen = true;
                    EXPECT_EQ(counted.failure, "not reached: interrupted") << c.name;
                    continue;
                }
                EXPECT_FALSE(notReachedSeen) << c.name << ": a count after one not reached";
                ++reached;
                EXPECT_EQ(counted.instructions, 7000ull * (plan.tests[t].workload + 1) * (side + 1)) << c.name;
            }
        EXPECT_EQ(reached, static_cast<size_t>(started.load())) << c.name;
        if (c.stopAt < 0)
            EXPECT_EQ(reached, 6u) << c.name;
        else
            EXPECT_GE(reached, static_cast<size_t>(c.stopAt) + 1) << c.name;
    }
}

}  // namespace
