#include "analyse/analysis.h"
#include "analyse/precision.h"
#include "analyse/sample.h"
#include "noise_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <random>
#include <thread>

namespace {

// One test of two sides whose every run shows the given rates in a second.
TestRuns RunsAtRates(const std::vector<std::pair<double, double>>& rates, double wallSecondsPerTrial = 1)
{
    TestRuns runs;
    runs.test = TestOf(kSprites);
    int run = 0;
    for (const auto& [baseline, contender] : rates) {
        RunResult result;
        result.run = ++run;
        result.order = {*LibrarySide("sdl"), *LibrarySide("sfml")};
        for (const double rate : {baseline, contender}) {
            const int frames = static_cast<int>(rate);
            result.trials.push_back({frames, 1.0, std::vector<double>(static_cast<size_t>(frames), 1000.0 / frames),
                                     wallSecondsPerTrial, {}, {}});
        }
        runs.runs.push_back(result);
    }
    return runs;
}

TestSummary SummaryAtRates(const std::vector<std::pair<double, double>>& rates)
{
    return SummariseTest({*LibrarySide("sdl"), *LibrarySide("sfml")}, RunsAtRates(rates));
}

// n runs at the same rates.
std::vector<std::pair<double, double>> Repeated(int n, std::pair<double, double> rates)
{
    return std::vector<std::pair<double, double>>(static_cast<size_t>(n), rates);
}

// n runs whose ratio swings between 0.5 and 0.7.
std::vector<std::pair<double, double>> Swinging(int n)
{
    std::vector<std::pair<double, double>> rates;
    for (int i = 0; i < n; ++i)
        rates.emplace_back(100, i % 2 ? 50 : 70);
    return rates;
}

PrecisionGoal Goal(double percent, int maximumRuns = 200)
{
    PrecisionGoal goal;
    goal.percent = percent;
    goal.maximumRuns = maximumRuns;
    return goal;
}

TEST(Precision, EachTestStopsWhenItsRatiosAreKnownOrCannotBe)
{
    const double swingingHalfWidth = *SummaryAtRates(Swinging(10)).comparisons.front().ratio.halfWidth;
    std::vector<std::pair<double, double>> oneEmptyRun = Repeated(10, {100, 60});
    oneEmptyRun[4] = {100, 0};
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> rates;
        double goalPercent;
        TestPrecisionState state;
        bool halfWidth;
    } cases[] = {
        {"short of the fewest runs, however narrow", Repeated(kMinimumPrecisionRuns - 1, {100, 60}), 10,
         TestPrecisionState::kShort, true},
        {"narrow at the fewest runs", Repeated(kMinimumPrecisionRuns, {100, 60}), 10, TestPrecisionState::kMet, true},
        {"wide", Swinging(10), 10, TestPrecisionState::kShort, true},
        {"within the goal but not its margin", Swinging(10), swingingHalfWidth * 100 / 0.95,
         TestPrecisionState::kShort, true},
        {"within the goal and its margin", Swinging(10), swingingHalfWidth * 100 / 0.85, TestPrecisionState::kMet,
         true},
        {"wide at the cap", Swinging(20), 5, TestPrecisionState::kRunCap, true},
        {"no baseline frame yet", Repeated(3, {0, 50}), 10, TestPrecisionState::kShort, false},
        {"never comparable", Repeated(10, {0, 50}), 10, TestPrecisionState::kUnreachable, false},
        {"a run with no contender frame", oneEmptyRun, 10, TestPrecisionState::kUnreachable, false},
    };
    for (const auto& c : cases) {
        const TestPrecision precision = PrecisionOfTest(Goal(c.goalPercent, 20), SummaryAtRates(c.rates));
        EXPECT_EQ(precision.state, c.state) << c.name;
        EXPECT_EQ(precision.halfWidth.has_value(), c.halfWidth) << c.name;
    }
    EXPECT_GT(swingingHalfWidth, 0.1);
}

// With three sides every contender's ratio must be known.
TEST(Precision, EveryComparisonOfATestMustMeetTheGoal)
{
    TestSummary test = SummaryAtRates(Repeated(12, {100, 60}));
    const TestSummary wide = SummaryAtRates(Swinging(12));
    test.comparisons.push_back(wide.comparisons.front());
    const TestPrecision precision = PrecisionOfTest(Goal(10), test);
    EXPECT_EQ(precision.state, TestPrecisionState::kShort);
    EXPECT_DOUBLE_EQ(*precision.halfWidth, *wide.comparisons.front().ratio.halfWidth);
}

// What a test short of its goal would take: as 1 / sqrt(runs) from here
// where its interval is its runs' or blocks'; where the machine's states
// carried it from earlier measurements, as they carry it further, which for
// states that outlast every earlier measurement is far more. Five earlier
// measurements whose runs hold still at levels 0 to 0.4 give such a state.
TEST(Precision, WhatAShortTestWouldTakeFollowsWhereItsIntervalCameFrom)
{
    const TestSummary swinging = SummaryAtRates(Swinging(10));
    const double share = *swinging.comparisons.front().ratio.halfWidth / (kStopMargin * 0.1);
    const TestPrecision short10 = PrecisionOfTest(Goal(10), swinging);
    EXPECT_EQ(short10.runsForGoal, static_cast<int>(std::ceil(10 * share * share)));
    // The time still to take is of the runs still to make, at 2 s a run
    // (two trials of 1 s): not of those already made.
    ASSERT_TRUE(short10.runsForGoal);
    EXPECT_DOUBLE_EQ(short10.secondsForGoal, 2.0 * (*short10.runsForGoal - 10));

    const PersistentState independent{0.04, 0, 0, 300};
    const int needed = static_cast<int>(std::ceil(std::pow(StudentQuantile95(300), 2) * 0.04 / (0.05 * 0.05)));
    EXPECT_EQ(RunsWithinOnTheState(independent, 10, 0.05), needed);
    EXPECT_EQ(RunsWithinOnTheState(independent, needed + 5, 0.05), needed + 5) << "already within";

    EarlierLogs levels;
    for (const double level : {0.0, 0.1, 0.2, 0.3, 0.4})
        levels.push_back(std::vector<double>(3, level));
    std::vector<std::pair<double, double>> rates = Repeated(30, {100, 60});
    rates[7] = {100, 61};
    TestSummary carried;
    carried.runs = 30;
    carried.comparisons.push_back({*LibrarySide("sfml"), *LibrarySide("sdl"), SummariseRateRatios(rates, levels), {}, {}});
    const RatioSummary& ratio = carried.comparisons.front().ratio;
    ASSERT_EQ(ratio.basis, ErrorBasis::kSpreadFloor);
    ASSERT_TRUE(ratio.spread && ratio.spread->carriedBy);
    const TestPrecision precision = PrecisionOfTest(Goal(10), carried);
    ASSERT_TRUE(precision.runsForGoal);
    EXPECT_EQ(*precision.runsForGoal, RunsWithinOnTheState(*ratio.spread->carriedBy, 30, std::log1p(kStopMargin * 0.1)));
    const double carriedShare = *ratio.halfWidth / (kStopMargin * 0.1);
    EXPECT_GT(*precision.runsForGoal, 10 * std::ceil(30 * carriedShare * carriedShare));
}

// Two tests, 2 s of wall time a run each (two trials of 1 s): one known
// after 10 runs, the other short after 3.
TEST(Precision, OnlyTheTestsShortOfTheGoalRunAgainUntilTheTimeCap)
{
    Measurement measurement;
    measurement.sides = {*LibrarySide("sdl"), *LibrarySide("sfml")};
    measurement.tests = {RunsAtRates(Repeated(10, {100, 60})), RunsAtRates(Swinging(3))};
    measurement.tests[1].test = TestOf(kAlphaSprites);
    measurement.wallSeconds = 26;
    const struct {
        const char* name;
        std::optional<double> maxSeconds;
        std::vector<bool> next;
    } cases[] = {
        {"no time cap", std::nullopt, {false, true}},
        {"the next run ends before the cap", 28.5, {false, true}},
        {"the next run would end past the cap", 27.5, {false, false}},
    };
    for (const auto& c : cases) {
        PrecisionGoal goal = Goal(10);
        goal.maxSeconds = c.maxSeconds;
        EXPECT_EQ(CheckBeforeNextRun(goal, measurement).nextRun, c.next) << c.name;
    }
    // The machine's probes before each trial are part of a run's time.
    for (RunResult& run : measurement.tests[1].runs)
        for (TrialResult& trial : run.trials)
            trial.machine.probeSeconds = 0.5;
    for (const auto& [maxSeconds, next] : {std::pair{28.5, false}, std::pair{29.5, true}}) {
        PrecisionGoal goal = Goal(10);
        goal.maxSeconds = maxSeconds;
        EXPECT_EQ(CheckBeforeNextRun(goal, measurement).nextRun, std::vector<bool>({false, next}))
            << "3 s a run, with the probes, against a cap of " << maxSeconds;
    }
    measurement.tests[1] = RunsAtRates(Repeated(10, {100, 80}));
    EXPECT_EQ(CheckBeforeNextRun(Goal(10), measurement).nextRun, std::vector<bool>({false, false})) << "both known";
    // A test whose ratio can never have an interval runs no more than the
    // fewest runs, not on to the cap, while the other goes on.
    measurement.tests[0] = RunsAtRates(Repeated(10, {0, 50}));
    measurement.tests[1] = RunsAtRates(Swinging(10));
    EXPECT_EQ(CheckBeforeNextRun(Goal(10), measurement).nextRun, std::vector<bool>({false, true})) << "unreachable";
}

TEST(Precision, TheStopReasonIsWhatHeldTheLastTestBack)
{
    using S = TestPrecisionState;
    const struct {
        std::vector<S> states;
        bool interrupted;
        StopReason reason;
    } cases[] = {
        {{S::kMet, S::kMet}, false, StopReason::kGoalMet},
        {{S::kMet, S::kRunCap}, false, StopReason::kRunCap},
        {{S::kUnreachable, S::kMet}, false, StopReason::kUnreachable},
        {{S::kRunCap, S::kUnreachable}, false, StopReason::kRunCap},
        {{S::kMet, S::kShort}, false, StopReason::kTimeCap},
        {{S::kMet, S::kShort}, true, StopReason::kInterrupted},
    };
    for (const auto& c : cases) {
        std::vector<TestPrecision> tests;
        for (const S state : c.states)
            tests.push_back({state, std::nullopt, std::nullopt, 0});
        EXPECT_EQ(StopReasonOf(tests, c.interrupted), c.reason) << StopReasonKey(c.reason);
    }
}

// The tests of one measurement pool their blocks, each kind of row with
// its own kind: the ratios with the ratios, each side's rates with the same
// side's. A test summarised alone has only its own blocks.
TEST(Precision, TheTestsOfAMeasurementPoolTheirBlocks)
{
    std::mt19937 generator(20261221);
    std::normal_distribution<double> noise(0, 0.1);
    std::vector<TestRuns> tests;
    for (int test = 0; test < 5; ++test) {
        std::vector<std::pair<double, double>> rates;
        for (int run = 0; run < 16; ++run)
            rates.emplace_back(200 * std::exp(noise(generator)), 100 * std::exp(noise(generator)));
        tests.push_back(RunsAtRates(rates));
        tests.back().test = TestSequence()[static_cast<size_t>(test)];
    }
    const std::vector<TestSummary> summaries = SummariseTests({*LibrarySide("sdl"), *LibrarySide("sfml")}, tests);
    ASSERT_EQ(summaries.size(), 5u);
    for (const TestSummary& summary : summaries) {
        EXPECT_EQ(summary.comparisons[0].ratio.basis, ErrorBasis::kBlocks) << summary.test.name;
        EXPECT_EQ(summary.comparisons[0].ratio.pooledRows, 5);
        EXPECT_EQ(summary.sides[1].rate->basis, ErrorBasis::kBlocks);
        EXPECT_EQ(summary.sides[1].rate->pooledRows, 5);
    }
    const TestSummary alone = SummariseTest({*LibrarySide("sdl"), *LibrarySide("sfml")}, tests[0]);
    EXPECT_EQ(alone.comparisons[0].ratio.basis, ErrorBasis::kBlocks);
    EXPECT_EQ(alone.comparisons[0].ratio.pooledRows, 1);
    EXPECT_GT(alone.comparisons[0].ratio.interval->second / alone.comparisons[0].ratio.interval->first,
              summaries[0].comparisons[0].ratio.interval->second / summaries[0].comparisons[0].ratio.interval->first)
        << "the pooled interval is the narrower: its blocks' inflation rests on five tests";
}

// The rates after start-up pool with the rates after start-up alone: two
// tests whose contender's frames took no time that was measured have no
// such rates, and pool the whole trials' ratios all the same.
TEST(Precision, TheRatiosAfterStartUpPoolOnlyWithTheirOwnKind)
{
    std::mt19937 generator(20270105);
    std::normal_distribution<double> noise(0, 0.1);
    std::vector<TestRuns> tests;
    for (int test = 0; test < 5; ++test) {
        std::vector<std::pair<double, double>> rates;
        for (int run = 0; run < 16; ++run)
            rates.emplace_back(200 * std::exp(noise(generator)), 100 * std::exp(noise(generator)));
        tests.push_back(RunsAtRates(rates));
        tests.back().test = TestSequence()[static_cast<size_t>(test)];
        if (test >= 3)
            for (RunResult& run : tests.back().runs)
                std::fill(run.trials[1].frameMs.begin(), run.trials[1].frameMs.end(), 0.0);
    }
    const std::vector<TestSummary> summaries = SummariseTests({*LibrarySide("sdl"), *LibrarySide("sfml")}, tests);
    ASSERT_EQ(summaries.size(), 5u);
    for (size_t test = 0; test < summaries.size(); ++test) {
        const Comparison& comparison = summaries[test].comparisons[0];
        EXPECT_EQ(comparison.ratio.pooledRows, 5) << test;
        if (test < 3) {
            EXPECT_EQ(comparison.steadyRatio.basis, ErrorBasis::kBlocks) << test;
            EXPECT_EQ(comparison.steadyRatio.pooledRows, 3) << test;
        } else {
            EXPECT_FALSE(comparison.steadyRatio.interval) << test;
        }
    }
}

// Runs on the machine, added one at a time until the goal stops them, or
// the goal's cap on runs where it is under kUncapped; the runs' (baseline,
// contender) rates and the ratio at the stop.
constexpr int kUncapped = 100000;
std::pair<std::vector<std::pair<double, double>>, RatioSummary> MeasureToTheGoal(
    const PrecisionGoal& goal, const MachineModel& machine, const EarlierLogs& earlier, double trueRatio = 0.64)
{
    const auto nextRun = machine.newMeasurement();
    std::vector<std::pair<double, double>> rates;
    TestPrecision precision;
    RatioSummary ratio;
    StateFits fits;
    while (precision.state == TestPrecisionState::kShort) {
        const auto [baseline, contender] = nextRun();
        rates.emplace_back(100 * baseline, 100 * trueRatio * contender);
        TestSummary test;
        test.runs = static_cast<int>(rates.size());
        ratio = SummariseRateRatios(rates, earlier, std::nullopt, &fits);
        test.comparisons.push_back({*LibrarySide("sfml"), *LibrarySide("sdl"), ratio, {}, {}});
        precision = PrecisionOfTest(goal, test);
    }
    if (goal.maximumRuns >= kUncapped) {
        EXPECT_EQ(precision.state, TestPrecisionState::kMet) << machine.name << ", +-" << goal.percent << "%";
    }
    return {rates, ratio};
}

// Sequential measurement under noise around a known ratio: runs are added
// one at a time and the rule stops as a user's measurement would. Under
// independent noise (log-normal, and 30 % of trials at 1.6 times the time)
// the interval at the stop must still hold the true ratio at least 93 % of
// the time, whatever the goal; stopping at the first narrow interval after 5
// runs, put in by hand, gives 92 % at +-15 % and +-20 %.
//
// Where neighbouring runs share the machine's slow stretches, a measurement
// that stops on an interval that underrates them has often seen one side
// slow, or fast, throughout. The interval over blocks of n^0.7 runs, the
// wider of it and the runs' own, holds the true ratio at the stop at least
// 93 % of the time there as well (95 % to 97 %). Put in by hand, blocks of
// n^0.6 runs give 89 % to 93 %, and taking the blocks only where their
// standard error, rather than their interval, is the larger 85 % to 90 %.
//
// Where the ratio itself moves with states of the machine that last for
// minutes (this machine's two states), a measurement alone cannot see the
// share of them it missed, and this interval holds the long-run ratio at
// the stop only 42 % to 60 % of the time (goals of +-10 % to +-20 %): that
// model is left to the interval drawn from earlier measurements (below).
TEST(PrecisionSimulation, TheIntervalAtTheStopStillCoversTheTrueRatio)
{
    std::mt19937 generator(20261218);
    const double trueRatio = 0.64;
    const int experiments = 2000;
    for (const MachineModel& machine : MachineModels(generator)) {
        if (machine.name == kThisMachinesStates)
            continue;
        for (const double percent : {10.0, 15.0, 20.0, 30.0}) {
            const PrecisionGoal goal = Goal(percent, kUncapped);
            const double centre = trueRatio * std::exp(machine.logCentre);
            int covered = 0;
            double runsTotal = 0;
            for (int e = 0; e < experiments; ++e) {
                const auto [rates, ratio] = MeasureToTheGoal(goal, machine, {}, trueRatio);
                covered += ratio.interval->first <= centre && centre <= ratio.interval->second;
                runsTotal += static_cast<double>(rates.size());
            }
            const double coverage = static_cast<double>(covered) / experiments;
            std::printf("%s, +-%g%%: coverage %.3f, mean runs %.1f\n", machine.name.c_str(), percent, coverage,
                        runsTotal / experiments);
            EXPECT_GE(coverage, 0.93) << machine.name << ", +-" << percent << "%";
        }
    }
}

}  // namespace

namespace {

// Runs experiment(e, generator) for e from 0 to count - 1 on every CPU,
// each with a generator of its own seeded with seed + e, so that the results
// are the same however many CPUs there are and whichever takes which.
template <typename Result>
std::vector<Result> InParallel(int count, unsigned seed,
                               const std::function<Result(int, std::mt19937&)>& experiment)
{
    std::vector<Result> results(static_cast<size_t>(count));
    std::atomic<int> next{0};
    const auto work = [&]() {
        for (int e = next++; e < count; e = next++) {
            std::mt19937 generator(seed + static_cast<unsigned>(e));
            results[static_cast<size_t>(e)] = experiment(e, generator);
        }
    };
    std::vector<std::thread> workers;
    for (unsigned cpu = 1; cpu < std::max(1u, std::thread::hardware_concurrency()); ++cpu)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    return results;
}

const MachineModel& ThisMachine(const std::vector<MachineModel>& models)
{
    EXPECT_EQ(models.back().name, kThisMachinesStates);
    return models.back();
}

// Over 40000 measurements of the machine at position model, in batches run
// in parallel: each batch's tally of the figures at every length up to
// longest, add(tally, run, figure) taking the figure after run + 1 runs.
constexpr int kFigureBatches = 200, kMeasurementsPerFigureBatch = 200;
template <typename Tally, typename Add>
std::vector<Tally> TallyOfFigures(size_t model, int longest, unsigned seed, const Tally& empty, const Add& add)
{
    return InParallel<Tally>(kFigureBatches, seed, [&](int, std::mt19937& generator) {
        const std::vector<MachineModel> models = MachineModels(generator);
        Tally tally = empty;
        for (int m = 0; m < kMeasurementsPerFigureBatch; ++m) {
            const std::vector<double> logs = LogRatiosOf(models[model], longest);
            double total = 0;
            for (size_t run = 0; run < logs.size(); ++run) {
                total += logs[run];
                add(tally, run, total / static_cast<double>(run + 1));
            }
        }
        return tally;
    });
}

// The fewest runs from kMinimumPrecisionRuns on at which met(runs) holds;
// longest where none up to it does.
template <typename Met>
int FewestRunsWhere(int longest, const Met& met)
{
    for (int runs = kMinimumPrecisionRuns; runs < longest; ++runs)
        if (met(runs))
            return runs;
    return longest;
}

// The runs an oracle needs to meet each goal on this machine: the fewest
// whose figure's true standard deviation (over many measurements) puts 1.96
// of it within the stop margin of the goal, on the ratio's scale as the
// stop reads it (the interval's upper end within that share of the figure).
std::vector<int> OracleStops(const std::vector<double>& percents, int longest, unsigned seed)
{
    std::mt19937 unused;
    const size_t thisMachine = MachineModels(unused).size() - 1;
    EXPECT_EQ(MachineModels(unused)[thisMachine].name, kThisMachinesStates);
    // Sums of the figures and of their squares at each length.
    using Sums = std::vector<std::pair<double, double>>;
    const std::vector<Sums> batchSums = TallyOfFigures(
        thisMachine, longest, seed, Sums(static_cast<size_t>(longest), {0, 0}),
        [](Sums& sums, size_t run, double figure) {
            sums[run].first += figure;
            sums[run].second += figure * figure;
        });
    const double measurements = static_cast<double>(kFigureBatches) * kMeasurementsPerFigureBatch;
    std::vector<int> stops;
    for (const double percent : percents)
        stops.push_back(FewestRunsWhere(longest, [&](int runs) {
            double sum = 0, squares = 0;
            for (const Sums& sums : batchSums) {
                sum += sums[static_cast<size_t>(runs - 1)].first;
                squares += sums[static_cast<size_t>(runs - 1)].second;
            }
            const double variance = (squares - sum * sum / measurements) / (measurements - 1);
            return 1.959964 * std::sqrt(variance) <= std::log1p(kStopMargin * percent / 100);
        }));
    return stops;
}

// The runs at which an oracle that knows how the figures of the machine at
// position model scatter at every length would stop for each goal: the
// fewest, at least kMinimumPrecisionRuns and at most longest, whose
// figures lie within the stop's reach of the ratio's centre in 95 % of
// them.
std::vector<int> OracleRunsWithinReach(size_t model, const std::vector<double>& percents, int longest,
                                       unsigned seed)
{
    std::mt19937 unused;
    const double centre = MachineModels(unused)[model].logCentre;
    // Per goal and length: how many figures lay within reach.
    using Counts = std::vector<std::vector<int>>;
    const std::vector<Counts> batchCounts = TallyOfFigures(
        model, longest, seed, Counts(percents.size(), std::vector<int>(static_cast<size_t>(longest), 0)),
        [&](Counts& within, size_t run, double figure) {
            for (size_t goal = 0; goal < percents.size(); ++goal)
                within[goal][run] += std::abs(figure - centre) <= std::log1p(kStopMargin * percents[goal] / 100);
        });
    std::vector<int> stops;
    for (size_t goal = 0; goal < percents.size(); ++goal)
        stops.push_back(FewestRunsWhere(longest, [&](int runs) {
            int within = 0;
            for (const Counts& counts : batchCounts)
                within += counts[goal][static_cast<size_t>(runs - 1)];
            return within >= 0.95 * kFigureBatches * kMeasurementsPerFigureBatch;
        }));
    return stops;
}

}  // namespace

// A measurement to a goal on a machine whose history holds twenty earlier
// measurements of 100 runs: its interval, at the machine's spread, must
// hold the ratio's long-run centre at the stop at least 94 % of the time
// under each machine model, be at most 1.3 times as wide as an oracle's
// that knows the true spread of the figures at the stop, and, under slow
// stretches, come at most at 1.2 times the runs of an oracle that knows how
// far the figures stray at every length. Under slow stretches, the case
// nearest the bound, it must hold on each of ten seeds. The spread taken
// from the earlier measurements' first runs alone (put back by hand) covers
// 0.930 to 0.954 there (ten seeds): those figures move together from one
// length to the next, and the stop comes first where they happen to dip.
// Each model, goal and seed draws from generators of its own, so that how
// one case's measurements stop leaves the others' draws as they were.
TEST(PrecisionSimulation, AtTheMachinesSpreadTheStopCoversTheCentreAndIsNarrow)
{
    const double trueRatio = 0.64;
    const int longest = 100;
    const std::vector<double> percents = {20.0, 30.0};
    std::mt19937 unused;
    const std::vector<MachineModel> names = MachineModels(unused);
    struct Outcome {
        bool covered = false;
        double width = 0, error = 0;
        int runs = 0;
    };
    unsigned seed = 20261219;
    for (size_t model = 0; model < names.size(); ++model) {
        const std::vector<int> oracles = OracleRunsWithinReach(model, percents, longest, seed);
        seed += 100000;
        const bool slowStretches = names[model].name == "slow stretches";
        // Ten seeds of fewer experiments where the coverage is nearest the
        // bound, rather than one: a seed's coverage then strays by 0.005.
        const int seeds = slowStretches ? 10 : 1, experiments = slowStretches ? 2000 : 3000;
        for (size_t goalIndex = 0; goalIndex < percents.size(); ++goalIndex) {
            const PrecisionGoal goal = Goal(percents[goalIndex], kUncapped);
            for (int s = 0; s < seeds; ++s, seed += 10000) {
                const std::vector<Outcome> outcomes =
                    InParallel<Outcome>(experiments, seed, [&](int, std::mt19937& generator) {
                        const std::vector<MachineModel> models = MachineModels(generator);
                        const MachineModel& machine = models[model];
                        EarlierLogs earlier;
                        for (int m = 0; m < kMostMeasurementsForSpread; ++m)
                            earlier.push_back(LogRatiosOf(machine, longest));
                        const auto [rates, ratio] = MeasureToTheGoal(goal, machine, earlier, trueRatio);
                        const double centre = std::log(trueRatio) + machine.logCentre;
                        const double low = std::log(ratio.interval->first), high = std::log(ratio.interval->second);
                        return Outcome{low <= centre && centre <= high, high - low, (low + high) / 2 - centre,
                                       static_cast<int>(rates.size())};
                    });
                int covered = 0;
                double width = 0, squaredError = 0, runsTotal = 0;
                for (const Outcome& outcome : outcomes) {
                    covered += outcome.covered;
                    width += outcome.width;
                    squaredError += outcome.error * outcome.error;
                    runsTotal += outcome.runs;
                }
                const double coverage = static_cast<double>(covered) / experiments;
                const double widthRatio = width / experiments / (2 * 1.959964 * std::sqrt(squaredError / experiments));
                const double runsRatio = runsTotal / experiments / oracles[goalIndex];
                const std::string name = names[model].name + ", +-" + std::to_string(int(percents[goalIndex])) + "%";
                std::printf("%s, seed %d: coverage %.3f, width %.2f of the oracle's, mean runs %.1f (%.2f of an "
                            "oracle's %d)\n",
                            name.c_str(), s, coverage, widthRatio, runsTotal / experiments, runsRatio,
                            oracles[goalIndex]);
                EXPECT_GE(coverage, 0.94) << name << ", seed " << s;
                EXPECT_LE(widthRatio, 1.3) << name << ", seed " << s;
                if (slowStretches) {
                    EXPECT_LE(runsRatio, 1.2) << name << ", seed " << s;
                }
            }
        }
    }
}

// A measurement to a goal on this machine's two states, whose history holds
// twenty measurements of 16 runs: once it is longer than all of them, its
// interval is carried from their spread to its length by the persistent
// state fitted to their runs and its own. The states last longer than 16
// runs, so the spread of 16-run figures, per run, is about half the
// long-run variance: taken as shrinking as 1 / n, with the measurement's
// own blocks above it (put back by hand), it holds the long-run centre at
// the stop 84 % to 90 % of the time (goals of +-10 % to +-20 %). Carried by
// the state under which all those runs are likeliest, among those under
// which the earlier figures scatter as much as they did, it holds it 94 % to
// 97 % of the time, the stop coming at 1.11 to 1.18 times an oracle's runs
// (seven seeds), the oracle knowing the true spread of the figure at every
// length. Fitted to the earlier runs alone (put back by hand), the state
// has the stop come at 1.29 to 1.33 times the oracle's runs: 16-run
// measurements tell little of states that last 20 to 25 runs. Where the
// fitted state never ends, no length meets the goal, and a measurement runs
// to its cap, here 20 times the oracle's runs.
TEST(PrecisionSimulation, LongerThanItsHistoryTheIntervalIsCarriedByTheMachinesStates)
{
    const double trueRatio = 0.64;
    const int experiments = 1500;
    const std::vector<double> percents = {10.0, 15.0, 20.0};
    const std::vector<int> oracles = OracleStops(percents, 1500, 20261222);
    struct Outcome {
        bool covered = false, capped = false;
        int runs = 0;
    };
    for (size_t goalIndex = 0; goalIndex < percents.size(); ++goalIndex) {
        const double percent = percents[goalIndex];
        const int oracle = oracles[goalIndex];
        const PrecisionGoal goal = Goal(percent, 20 * oracle);
        const std::vector<Outcome> outcomes = InParallel<Outcome>(
            experiments, 20261300 + 10000 * static_cast<unsigned>(goalIndex), [&](int, std::mt19937& generator) {
                const std::vector<MachineModel> models = MachineModels(generator);
                const MachineModel& machine = ThisMachine(models);
                const double centre = std::log(trueRatio) + machine.logCentre;
                EarlierLogs earlier;
                for (int m = 0; m < kMostMeasurementsForSpread; ++m)
                    earlier.push_back(LogRatiosOf(machine, 16));
                const auto [rates, ratio] = MeasureToTheGoal(goal, machine, earlier, trueRatio);
                const int runs = static_cast<int>(rates.size());
                return Outcome{std::log(ratio.interval->first) <= centre && centre <= std::log(ratio.interval->second),
                               runs == goal.maximumRuns, runs};
            });
        int covered = 0, capped = 0;
        double runsTotal = 0;
        for (const Outcome& outcome : outcomes) {
            covered += outcome.covered;
            capped += outcome.capped;
            runsTotal += outcome.runs;
        }
        const double coverage = static_cast<double>(covered) / experiments;
        const double meanRuns = runsTotal / experiments;
        std::printf("%s, +-%g%%: coverage %.3f, mean runs %.1f (%.2f of an oracle's %d; %d at the cap)\n",
                    kThisMachinesStates.c_str(), percent, coverage, meanRuns, meanRuns / oracle, oracle, capped);
        EXPECT_GE(coverage, 0.93) << "+-" << percent << "%";
        EXPECT_LE(meanRuns, 1.3 * oracle) << "+-" << percent << "%";
    }
}
