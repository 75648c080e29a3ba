#include "analyse/sample.h"
#include "analyse/statistics.h"
#include "noise_models.h"
#include "report/wording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <functional>
#include <iterator>
#include <cstdio>
#include <random>

namespace {

TEST(Statistics, MedianAndPercentilesInterpolateBetweenRanks)
{
    const struct {
        std::vector<double> values;
        double p, expected;
    } cases[] = {
        {{}, 50, 0},
        {{7}, 50, 7},
        {{7}, 99, 7},
        {{3, 1, 2}, 50, 2},
        {{4, 1, 3, 2}, 50, 2.5},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 90, 10},
        {{10, 20}, 99, 19.9},
        {{5, 1, 9}, 100, 9},
        {{5, 1, 9}, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Percentile(c.values, c.p), c.expected) << c.values.size() << " values, p" << c.p;
    EXPECT_DOUBLE_EQ(Median({9, 1, 5, 3}), 4);
}

TEST(Statistics, FrameTimesKeepTheFirstFrameApart)
{
    const FrameTimeSummary summary = SummariseFrameTimes({250, 10, 12, 11, 10, 13, 10, 11, 12, 10});
    EXPECT_EQ(summary.frames, 10);
    EXPECT_DOUBLE_EQ(summary.firstMs, 250);
    EXPECT_DOUBLE_EQ(summary.medianMs, 11);
    EXPECT_DOUBLE_EQ(summary.maxMs, 250);
    EXPECT_NEAR(summary.p90Ms, 13 + 0.1 * (250 - 13), 1e-9);
    EXPECT_EQ(SummariseFrameTimes({}).frames, 0);
}

// Start-up ends at the first frame near the steady pace of the trial's
// second half; what follows it sets the steady rate.
TEST(Statistics, StartupFramesEndNearTheSteadyPace)
{
    const struct {
        const char* name;
        std::vector<double> frameMs;
        int startup;
        double steadyFps;
    } cases[] = {
        {"none", {50, 50, 50, 50, 50, 50}, 0, 20},
        {"one slow first frame", {250, 50, 50, 50, 50, 50}, 1, 20},
        {"a slow start over two frames", {250, 70, 50, 50, 50, 50, 50, 50}, 2, 20},
        {"within 25% is steady", {62, 50, 50, 50}, 0, 1000.0 * 4 / 212},
        {"a slow half-second, then fast", {100, 100, 100, 100, 100, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}, 5, 50},
        {"never more than half", {90, 90, 90, 90, 10, 10}, 3, 1000.0 * 3 / 110},
        {"a later spike is not start-up", {50, 50, 300, 50, 50, 50}, 0, 1000.0 * 6 / 550},
        {"too few frames to tell", {250, 50, 50}, 0, 1000.0 * 3 / 350},
        {"no frame", {}, 0, 0},
    };
    for (const auto& c : cases) {
        const SteadyPart part = SteadyAfterStartup(c.frameMs);
        EXPECT_EQ(part.startupFrames, c.startup) << c.name;
        double startupMs = 0;
        for (int i = 0; i < c.startup; ++i)
            startupMs += c.frameMs[static_cast<size_t>(i)];
        EXPECT_DOUBLE_EQ(part.startupMs, startupMs) << c.name;
        EXPECT_NEAR(part.framesPerSecond, c.steadyFps, 1e-9) << c.name;
    }
}

// The figure of rates is the centre of its interval, so it lies inside it
// whatever the runs; a run without a rate on either side is left out.
TEST(Statistics, RateRatiosGiveTheGeometricMeanInsideItsInterval)
{
    const RatioSummary even = SummariseRateRatios({{10, 20}, {10, 5}});
    EXPECT_EQ(even.percent, 100);
    ASSERT_TRUE(even.interval);
    EXPECT_EQ(even.verdict, Verdict::kWithinNoise);
    const RatioSummary faster = SummariseRateRatios({{20, 40}, {20, 44}, {20, 38}, {0, 10}});
    EXPECT_EQ(faster.comparableRuns, 3);
    EXPECT_EQ(faster.percent, std::llround(std::cbrt(2.0 * 2.2 * 1.9) * 100));
    EXPECT_EQ(faster.verdict, Verdict::kContenderDrewMore);
    // A run in which the contender showed nothing: the others give the
    // figure, and there is no interval.
    const RatioSummary gap = SummariseRateRatios({{20, 40}, {20, 44}, {10, 0}});
    EXPECT_EQ(gap.comparableRuns, 3);
    EXPECT_EQ(gap.percent, std::llround(std::sqrt(2.0 * 2.2) * 100));
    EXPECT_FALSE(gap.interval);
    EXPECT_EQ(gap.verdict, Verdict::kNoInterval);
    EXPECT_EQ(SummariseRateRatios({{10, 0}, {10, 0}}).percent, 0);
    EXPECT_EQ(SummariseRateRatios({{20, 10}}).verdict, Verdict::kNoInterval);
    EXPECT_FALSE(SummariseRateRatios({{0, 10}}).percent);
    EXPECT_EQ(SummariseRateRatios({{0, 10}}).verdict, Verdict::kNotComparable);

    // Odd and even numbers of runs, ties, and now and then a side that
    // showed no frame in a run.
    std::mt19937 generator(7);
    std::uniform_real_distribution<double> rate(0.5, 400);
    std::bernoulli_distribution none(0.05);
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<std::pair<double, double>> rates(2 + trial % 7);
        for (auto& [baseline, contender] : rates) {
            baseline = none(generator) ? 0 : rate(generator);
            contender = none(generator) ? 0 : trial % 3 ? rate(generator) : baseline;
        }
        const RatioSummary s = SummariseRateRatios(rates);
        if (!s.interval)
            continue;
        // As the report prints them: "45% to 58%".
        long long low = 0, high = 0;
        ASSERT_EQ(std::sscanf(IntervalText(*s.interval).c_str(), "%lld%% to %lld%%", &low, &high), 2);
        EXPECT_LE(low, *s.percent);
        EXPECT_GE(high, *s.percent);
    }
}

TEST(Statistics, CountsOverRunsGiveMedianAndRange)
{
    const struct {
        std::vector<int> counts;
        double median;
        int min, max;
    } cases[] = {
        {{189}, 189, 189, 189},
        {{201, 176, 189}, 189, 176, 201},
        {{176, 201, 189, 190}, 189.5, 176, 201},
        {{1, 1}, 1, 1, 1},
    };
    for (const auto& c : cases) {
        const CountSummary s = SummariseCounts(c.counts);
        EXPECT_DOUBLE_EQ(s.median, c.median);
        EXPECT_EQ(s.min, c.min);
        EXPECT_EQ(s.max, c.max);
    }
}

TEST(Statistics, CountsGiveTheTruncatedMedianRatio)
{
    using Counts = std::vector<std::pair<int, int>>;
    const struct {
        const char* name;
        Counts counts;
        std::optional<long long> percent;
    } cases[] = {
        {"one run", {{400, 1000}}, 250},
        {"odd count: the middle run", {{100, 90}, {100, 60}, {100, 300}}, 90},
        // 2/3 and 2/3: 66.66...% truncates to 66, as the single-run report does.
        {"even count, truncated", {{3, 2}, {3, 2}}, 66},
        // (0.29 + 0.29) / 2 = 29 % exactly, which floating point may not give.
        {"even count, exact", {{100, 29}, {1000, 290}}, 29},
        {"equal ratios above 1", {{100, 150}, {200, 300}, {10, 15}}, 150},
        {"equal counts", {{500, 500}, {70, 70}}, 100},
        {"a run with no SDL frame is left out", {{0, 50}, {100, 200}, {100, 220}}, 210},
        {"no run with an SDL frame", {{0, 50}, {0, 0}}, std::nullopt},
        {"a run with no SFML frame counts as 0", {{100, 0}, {100, 50}, {100, 60}}, 50},
        {"large counts do not overflow", {{2147483647, 2147483647}, {2147483646, 2147483647}}, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountPercent(c.counts), c.percent) << c.name;
}

// Ratios 1.1, 1.2 and 1.3: the t-interval of their logarithms with 2
// degrees of freedom (t = 4.3027), worked out by hand. Of rates, the figure
// is their geometric mean, 1.197216, and the half-width the interval's reach
// on its wider side, above it: 1.473369 / 1.197216 - 1 = 0.230662 (below it
// reaches only 1 - 0.972822 / 1.197216 = 0.187430).
TEST(Statistics, IntervalIsTheTIntervalOfTheLogRatios)
{
    const RatioSummary rates = SummariseRateRatios({{100, 110}, {100, 120}, {100, 130}});
    ASSERT_TRUE(rates.interval);
    EXPECT_NEAR(rates.interval->first, 0.972822, 1e-5);
    EXPECT_NEAR(rates.interval->second, 1.473369, 1e-5);
    EXPECT_EQ(rates.verdict, Verdict::kWithinNoise);
    ASSERT_TRUE(rates.halfWidth);
    EXPECT_NEAR(*rates.halfWidth, 0.230662, 1e-5);
}

// Runs whose rates carry noise around a known true ratio: the 95 % interval
// of the rates' ratio should hold it in about 95 % of experiments, both
// under log-normal noise of 20 % on each side and where, as on this
// project's machine, 30 % of trials run at two speeds (1.6 times the time).
TEST(Statistics, RateIntervalCoversTheTrueRatioUnderBothNoiseModels)
{
    std::mt19937 generator(20261217);
    const double trueRatio = 1.37;
    const int experiments = 4000;
    // With two speeds the log-ratios bunch at three values, and five runs'
    // t-interval comes out a little wider than it needs to be (97.2 %):
    // never narrower. From 9 runs the interval is the wider of the runs' and
    // the blocks', and two blocks' worth of runs say little about the
    // blocks' spread: independent runs pay for that with width (99.9 % at 10
    // runs), so only five runs are held to a ceiling.
    const double widest[] = {0.975, 0.98};
    const std::vector<NoiseModel> models = NoiseModels(generator);
    for (size_t m = 0; m < models.size(); ++m)
        for (const int runs : {5, 10}) {
            const NoiseModel& model = models[m];
            int covered = 0;
            for (int e = 0; e < experiments; ++e) {
                std::vector<std::pair<double, double>> rates;
                for (int r = 0; r < runs; ++r)
                    rates.emplace_back(20 * model.factor(), 20 * trueRatio * model.factor());
                const RatioSummary s = SummariseRateRatios(rates);
                ASSERT_TRUE(s.interval);
                covered += s.interval->first <= trueRatio && trueRatio <= s.interval->second;
            }
            const double coverage = static_cast<double>(covered) / experiments;
            EXPECT_GE(coverage, 0.93) << model.name << ", " << runs << " runs";
            if (runs < kFewestRunsInBlocks) {
                EXPECT_LE(coverage, widest[m]) << model.name << ", " << runs << " runs";
            }
        }
}

// Runs whose whole frame counts carry log-normal noise of 20 % on each side
// around a known true ratio: the 95 % interval should hold the true ratio
// in about 95 % of experiments.
TEST(Statistics, IntervalCoversTheTrueRatioNinetyFivePercentOfTheTime)
{
    std::mt19937 generator(20261216);
    std::normal_distribution<double> noise(0, 0.2);
    const double trueRatio = 1.37;
    const int experiments = 2000;
    for (const int runs : {5, 4}) {
        int covered = 0;
        for (int e = 0; e < experiments; ++e) {
            std::vector<std::pair<double, double>> counts;
            for (int r = 0; r < runs; ++r) {
                const long sdl = std::lround(2000 * std::exp(noise(generator)));
                const long sfml = std::lround(2000 * trueRatio * std::exp(noise(generator)));
                counts.emplace_back(sdl, sfml);
            }
            const RatioSummary s = SummariseRateRatios(counts);
            ASSERT_TRUE(s.interval);
            covered += s.interval->first <= trueRatio && trueRatio <= s.interval->second;
        }
        const double coverage = static_cast<double>(covered) / experiments;
        EXPECT_GE(coverage, 0.93) << runs << " runs";
        EXPECT_LE(coverage, 0.97) << runs << " runs";
    }
}

// The t-interval of runs taken as independent, taken back to ratios.
std::pair<double, double> IntervalOfIndependentRuns(const std::vector<double>& logs)
{
    const double runs = static_cast<double>(logs.size());
    const double halfWidth = StudentQuantile95(runs - 1) * std::sqrt(SampleVariance(logs) / runs);
    return {std::exp(MeanOf(logs) - halfWidth), std::exp(MeanOf(logs) + halfWidth)};
}

}  // namespace

// Under runs that share the machine's state (slow stretches of several runs
// on each side), the interval of independent runs covers the long-run ratio
// far less often than it says; the interval over blocks of runs comes
// closer, and is not narrower than the runs' own under independent noise.
TEST(Statistics, TheIntervalCarriesTheMachinesSlowStretches)
{
    std::mt19937 generator(20261216);
    const double trueRatio = 0.6;
    const int experiments = 3000;
    for (const int runs : {16, 30, 60}) {
        int coveredByRuns = 0, coveredByBlocks = 0;
        for (int e = 0; e < experiments; ++e) {
            SlowStretches machine(generator);
            std::vector<std::pair<double, double>> rates;
            std::vector<double> logs;
            for (int r = 0; r < runs; ++r) {
                const auto [baseline, contender] = machine.NextRun();
                rates.emplace_back(30 * baseline, 30 * trueRatio * contender);
                logs.push_back(std::log(rates.back().second / rates.back().first));
            }
            const auto runsOnly = IntervalOfIndependentRuns(logs);
            coveredByRuns += runsOnly.first <= trueRatio && trueRatio <= runsOnly.second;
            const RatioSummary s = SummariseRateRatios(rates);
            coveredByBlocks += s.interval->first <= trueRatio && trueRatio <= s.interval->second;
        }
        const double byRuns = static_cast<double>(coveredByRuns) / experiments;
        const double byBlocks = static_cast<double>(coveredByBlocks) / experiments;
        std::printf("%d runs: coverage %.3f of runs alone, %.3f over blocks\n", runs, byRuns, byBlocks);
        EXPECT_LT(byRuns, 0.85) << runs << " runs";
        EXPECT_GE(byBlocks, 0.9) << runs << " runs";
    }
}

// The interval a measurement gets from the spread of the machine's earlier
// measurements, under each machine model: it must hold the ratio's long-run
// centre at least 93 % of the time, and be not much wider than an oracle's,
// which knows the true standard deviation of a measurement's figure (the
// spread of the figures over the experiments) and needs no t quantile: at
// most 1.5 times its mean width at 16 runs, 1.3 times at 30 and 60, with the
// twenty earlier measurements a history gives it. With five it covers as
// well, paying for its few degrees of freedom with width.
TEST(StatisticsSimulation, AtTheMachinesSpreadTheIntervalCoversTheCentreAndIsNarrow)
{
    std::mt19937 generator(20261217);
    const double trueRatio = 0.6;
    const int experiments = 1500;
    for (const MachineModel& machine : MachineModels(generator))
        for (const int runs : {16, 30, 60})
            for (const int earlierCount : {kMostMeasurementsForSpread, kFewestMeasurementsForSpread}) {
                const double centre = std::log(trueRatio) + machine.logCentre;
                int covered = 0;
                double width = 0, widthOverBlocks = 0, squaredError = 0;
                for (int e = 0; e < experiments; ++e) {
                    EarlierLogs earlier;
                    for (int m = 0; m < earlierCount; ++m)
                        earlier.push_back(LogRatiosOf(machine, runs));
                    std::vector<std::pair<double, double>> rates;
                    for (const double log : LogRatiosOf(machine, runs))
                        rates.emplace_back(30, 30 * trueRatio * std::exp(log));
                    const RatioSummary s = SummariseRateRatios(rates, earlier);
                    ASSERT_TRUE(s.interval);
                    const double low = std::log(s.interval->first), high = std::log(s.interval->second);
                    covered += low <= centre && centre <= high;
                    width += high - low;
                    const auto overBlocks = SummariseRateRatios(rates).interval;
                    widthOverBlocks += std::log(overBlocks->second / overBlocks->first);
                    const double error = (low + high) / 2 - centre;
                    squaredError += error * error;
                }
                const double coverage = static_cast<double>(covered) / experiments;
                const double oracleWidth = 2 * 1.959964 * std::sqrt(squaredError / experiments);
                const double widthRatio = width / experiments / oracleWidth;
                std::printf("%s, %d runs, %d earlier: coverage %.3f, width %.2f of the oracle's (over blocks %.2f)\n",
                            machine.name.c_str(), runs, earlierCount, coverage, widthRatio,
                            widthOverBlocks / experiments / oracleWidth);
                EXPECT_GE(coverage, 0.93) << machine.name << ", " << runs << " runs, " << earlierCount << " earlier";
                if (earlierCount == kMostMeasurementsForSpread) {
                    EXPECT_LE(widthRatio, runs == 16 ? 1.5 : 1.3) << machine.name << ", " << runs << " runs";
                }
            }
}

// A measurement longer than every saved one, its interval carried from
// their 16-run spread by the state fitted to their runs and its own, under
// each machine model: with twenty saved measurements it must hold the
// ratio's long-run centre at least 93 % of the time at 30 and 60 runs,
// and be at most 1.5 times as wide as an oracle's (which knows the spread
// of the figure over the experiments). The state fitted to the variogram of
// the saved runs alone (put in by hand) holds it 92.3 % and 91.8 % of the
// time under slow stretches at 30 and 60 runs. With five saved measurements
// the figures are only printed: under slow stretches and this machine's two
// states they hold it 91.7 % to 93.2 % of the time, five short measurements
// telling little of states that outlast them.
TEST(StatisticsSimulation, LongerThanItsHistoryTheIntervalCoversTheCentreAndIsNarrow)
{
    std::mt19937 generator(20261226);
    const double trueRatio = 0.6;
    const int experiments = 1000, savedRuns = 16;
    for (const MachineModel& machine : MachineModels(generator))
        for (const int runs : {30, 60})
            for (const int earlierCount : {kMostMeasurementsForSpread, kFewestMeasurementsForSpread}) {
                const double centre = std::log(trueRatio) + machine.logCentre;
                int covered = 0;
                double width = 0, squaredError = 0;
                for (int e = 0; e < experiments; ++e) {
                    EarlierLogs earlier;
                    for (int m = 0; m < earlierCount; ++m)
                        earlier.push_back(LogRatiosOf(machine, savedRuns));
                    std::vector<std::pair<double, double>> rates;
                    for (const double log : LogRatiosOf(machine, runs))
                        rates.emplace_back(30, 30 * trueRatio * std::exp(log));
                    const RatioSummary s = SummariseRateRatios(rates, earlier);
                    ASSERT_TRUE(s.interval);
                    const double low = std::log(s.interval->first), high = std::log(s.interval->second);
                    covered += low <= centre && centre <= high;
                    width += high - low;
                    const double error = (low + high) / 2 - centre;
                    squaredError += error * error;
                }
                const double coverage = static_cast<double>(covered) / experiments;
                const double widthRatio = width / experiments / (2 * 1.959964 * std::sqrt(squaredError / experiments));
                std::printf("%s, %d runs, %d earlier of %d: coverage %.3f, width %.2f of the oracle's\n",
                            machine.name.c_str(), runs, earlierCount, savedRuns, coverage, widthRatio);
                if (earlierCount == kMostMeasurementsForSpread) {
                    EXPECT_GE(coverage, 0.93) << machine.name << ", " << runs << " runs";
                    EXPECT_LE(widthRatio, 1.5) << machine.name << ", " << runs << " runs";
                }
            }
}

// Worked by hand: for two runs, the five earlier measurements of at least
// two hold windows of two runs with means 0.2 and 0.4; 0.1; 0.4; 0.2; 0.1
// and 0; about the mean of their twelve runs, 0.2, the squares average
// 0.02, 0.01, 0.04, 0 and 0.025 over each measurement's windows, 0.019
// over the measurements. The mean of all the runs holds 2 / 12 of each
// window's, so 0.019 / (1 - 2 / 12) = 0.0228, times the two runs: 0.0456
// per run, on 4 degrees of freedom. A measurement shorter than the one it
// is for, or beyond the newest twenty, does not count; with fewer than
// five there is none.
TEST(Statistics, TheMachinesSpreadIsThatOfEarlierMeasurementsWindowsOfItsLength)
{
    const EarlierLogs earlier = {{0.1, 0.3, 0.5}, {0.0, 0.2}, {5}, {0.3, 0.5}, {0.2, 0.2}, {0.1, 0.1, -0.1}};
    const std::optional<MachineSpread> spread = SpreadOfMeasurements(earlier, 2);
    ASSERT_TRUE(spread);
    EXPECT_NEAR(spread->runVariance, 0.0456, 1e-12);
    EXPECT_EQ(spread->degreesOfFreedom, 4);
    EXPECT_EQ(spread->measurements, 5);
    EXPECT_FALSE(SpreadOfMeasurements(earlier, 3)) << "two measurements of three runs";
    EXPECT_FALSE(SpreadOfMeasurements(EarlierLogs(earlier.begin(), earlier.end() - 1), 2)) << "four of two";

    EarlierLogs newestSteady(kMostMeasurementsForSpread, {0.5, 0.5});
    newestSteady.insert(newestSteady.end(), {{0, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 0}});
    EXPECT_EQ(SpreadOfMeasurements(newestSteady, 2)->runVariance, 0) << "older than the newest twenty";

    // Two runs at 0.2: the spread's error, sqrt(0.0456 / 2), with t(4) =
    // 2.776445; two runs at -1 and 1 spread more than the machine does, and
    // keep their own error, 1, on 1 degree of freedom.
    const RatioSummary steady = SummariseRateRatios({{100, 100 * std::exp(0.2)}, {100, 100 * std::exp(0.2)}}, earlier);
    ASSERT_TRUE(steady.interval && steady.spread);
    EXPECT_NEAR(std::log(steady.interval->second) - 0.2, 2.776445 * std::sqrt(0.0228), 1e-6);
    EXPECT_NEAR(0.2 - std::log(steady.interval->first), 2.776445 * std::sqrt(0.0228), 1e-6);
    EXPECT_EQ(steady.degreesOfFreedom, 4);
    const RatioSummary noisy = SummariseRateRatios({{100, 100 * std::exp(-1)}, {100, 100 * std::exp(1)}}, earlier);
    ASSERT_TRUE(noisy.interval);
    EXPECT_FALSE(noisy.spread) << "a measurement noisier than its machine";
    EXPECT_NEAR(std::log(noisy.interval->second), StudentQuantile95(1), 1e-9);
    const std::optional<LogEstimate> rate = EstimateOfRates({std::exp(0.2), std::exp(0.2)}, earlier);
    ASSERT_TRUE(rate && rate->standardError && rate->spread);
    EXPECT_NEAR(*rate->standardError, std::sqrt(0.0228), 1e-9);
    EXPECT_FALSE(EstimateOfRates({std::exp(0.2), std::exp(0.2)})->spread) << "no earlier measurement";
}

// Worked by hand: nine runs in three blocks whose means are 0.2, 0.5 and
// 0.8, each run 0.1 from its block's mean. Between blocks the mean square is
// 0.27, within them 0.01; so 0.1 run to run, sqrt((0.27 - 0.01) / 3) block to
// block, F = 27 on 2 and 6 degrees of freedom (p = 0.001). The interval comes
// from the seven means of three consecutive runs, 0.2 to 0.8, whose squared
// deviations sum to 0.28: a long-run variance of 9 * 3 * 0.28 / (7 * 6) =
// 0.18, so 0.5 +- 4.3027 * sqrt(0.18 / 9) on the 2 degrees of freedom of
// three blocks. When every three consecutive runs average 0.5 (0.1, 0.5, 0.9
// over and over), the runs' own interval stands: 0.5 +- 2.3060 * 0.11547.
// Blocks of four of those runs, as nine runs make, agree better than the
// runs as well (a long-run variance of 9 * 4 * 0.04 / (6 * 5) = 0.048, a
// standard error of 0.0730 against 0.1155), but on 1.25 degrees of freedom
// their interval is the wider, and it is the one taken.
// Frame times in 40 bins of equal width in logarithms: every frame counted
// once, the longest in the last bin; frames all alike in one bin; none, no
// bins.
TEST(Statistics, AHistogramOfFrameTimesCountsEachFrameOnce)
{
    std::vector<double> frames;
    for (int i = 0; i < 100; ++i)
        frames.push_back(1 + i % 10);  // 1 to 10 ms
    const Histogram spread = LogHistogram(frames);
    ASSERT_EQ(spread.edgesMs.size(), static_cast<size_t>(kHistogramBins + 1));
    ASSERT_EQ(spread.counts.size(), static_cast<size_t>(kHistogramBins));
    EXPECT_DOUBLE_EQ(spread.edgesMs.front(), 1);
    EXPECT_NEAR(spread.edgesMs.back(), 10, 1e-9);
    EXPECT_NEAR(spread.edgesMs[kHistogramBins / 2], std::sqrt(10.0), 1e-9) << "equal widths in logarithms";
    EXPECT_EQ(std::accumulate(spread.counts.begin(), spread.counts.end(), 0), 100);
    EXPECT_EQ(spread.counts.front(), 10);
    EXPECT_EQ(spread.counts.back(), 10) << "the longest frames are in the last bin";

    const Histogram alike = LogHistogram(std::vector<double>(7, 16.7));
    EXPECT_EQ(std::accumulate(alike.counts.begin(), alike.counts.end(), 0), 7);
    EXPECT_EQ(alike.counts.front(), 7);
    EXPECT_TRUE(LogHistogram({}).edgesMs.empty());
    EXPECT_TRUE(LogHistogram({}).counts.empty());
}

namespace {

// Rates whose ratios have these logs: the baseline at 1 frame per second.
std::vector<std::pair<double, double>> RatesOfLogs(const std::vector<double>& logs)
{
    std::vector<std::pair<double, double>> rates;
    for (const double log : logs)
        rates.emplace_back(1, std::exp(log));
    return rates;
}

}  // namespace

TEST(Statistics, BlocksOfRunsGiveTheVariationAtEachLevelAndTheWiderInterval)
{
    const std::vector<double> drifting = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    const std::optional<VarianceComponents> c = ComponentsOf(drifting, 3);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->blocks, 3);
    EXPECT_NEAR(c->runToRun, 0.1, 1e-9);
    EXPECT_NEAR(c->blockToBlock, std::sqrt(0.26 / 3), 1e-9);
    EXPECT_NEAR(c->varianceRatio, 27, 1e-9);
    EXPECT_NEAR(c->pValue, 0.001, 1e-6);
    // Nine runs are read in windows of four: their means 0.25 to 0.75 in
    // steps of 0.1 square to 0.175 about 0.5, a long-run variance of
    // 9 * 4 * 0.175 / (6 * 5) = 0.21, on 9 / 4 - 1 degrees of freedom, whose
    // t of 8.0280 makes the interval wider than that of the runs alone.
    const RowError overBlocks = ErrorOfRow(drifting);
    EXPECT_EQ(overBlocks.basis, ErrorBasis::kBlocks);
    EXPECT_NEAR(overBlocks.estimate.standardError, std::sqrt(0.21 / 9), 1e-9);
    EXPECT_DOUBLE_EQ(overBlocks.estimate.degreesOfFreedom, 1.25);
    const std::optional<std::pair<double, double>> interval =
        SummariseRateRatios(RatesOfLogs(drifting)).interval;
    ASSERT_TRUE(interval);
    EXPECT_NEAR(interval->first, 0.483700, 1e-5);
    EXPECT_NEAR(interval->second, 5.619765, 1e-5);

    const std::vector<double> steady = {0.1, 0.5, 0.9, 0.1, 0.5, 0.9, 0.1, 0.5, 0.9};
    EXPECT_NEAR(ComponentsOf(steady, 3)->blockToBlock, 0, 1e-12);
    const RowError overFours = ErrorOfRow(steady);
    EXPECT_NEAR(overFours.estimate.standardError, std::sqrt(0.048 / 9), 1e-9);
    EXPECT_DOUBLE_EQ(overFours.estimate.degreesOfFreedom, 1.25);
    // Windows of ten over thirty runs that alternate have one mean: the runs
    // alone then give the wider interval, 0.2 +- 2.0452 * 0.018570.
    std::vector<double> alternating;
    for (int run = 0; run < 30; ++run)
        alternating.push_back(run % 2 ? 0.3 : 0.1);
    const RowError overRuns = ErrorOfRow(alternating);
    EXPECT_EQ(overRuns.basis, ErrorBasis::kRuns);
    EXPECT_EQ(overRuns.estimate.degreesOfFreedom, 29);
    const std::optional<std::pair<double, double>> runsInterval =
        SummariseRateRatios(RatesOfLogs(alternating)).interval;
    ASSERT_TRUE(runsInterval);
    EXPECT_NEAR(runsInterval->first, 1.175885, 1e-5);
    EXPECT_NEAR(runsInterval->second, 1.268683, 1e-5);

    // A run left over joins the last block of the components, so a new run
    // never moves a boundary: the first two blocks of ten runs are those of
    // nine.
    std::vector<double> ten = drifting;
    ten.push_back(0.8);
    EXPECT_NEAR(ComponentsOf(ten, 3)->runToRun, std::sqrt(0.06 / 7), 1e-9);
    // Blocks of 3, 3 and 4 runs: the between-block mean square (0.1905)
    // less the within (0.008571), over the effective block size of an
    // unequal layout, (10 - 34 / 10) / 2 = 3.3, not 3 or 10 / 3.
    const std::optional<VarianceComponents> unequal = ComponentsOf({0, 0.1, 0.2, 0.5, 0.6, 0.7, 0.3, 0.2, 0.4, 0.3}, 3);
    ASSERT_TRUE(unequal);
    EXPECT_NEAR(unequal->blockToBlock, 0.2347975, 1e-6) << "the spread of unequal blocks";
    EXPECT_NEAR(unequal->runToRun, 0.0925820, 1e-6);
    EXPECT_NEAR(unequal->varianceRatio, 22.225, 1e-9);
    EXPECT_FALSE(ComponentsOf({0.1, 0.2, 0.3}, 3)) << "one block";
    EXPECT_FALSE(ComponentsOf({0.1, 0.1, 0.3, 0.3}, 2)) << "no spread within the blocks";

    const struct {
        int runs, perBlock;
    } lengths[] = {{2, 1}, {8, 1}, {9, 4}, {16, 6}, {30, 10}, {60, 17}, {100, 25}};
    for (const auto& l : lengths)
        EXPECT_EQ(RunsPerBlock(l.runs), l.perBlock) << l.runs << " runs";
    EXPECT_TRUE(SummariseRateRatios(std::vector<std::pair<double, double>>(9, {10, 5})).interval);
    EXPECT_FALSE(SummariseRateRatios({{10, 5}, {10, 6}, {10, 7}, {10, 5}, {10, 6}, {10, 7}, {10, 5}, {10, 6}}).components)
        << "below nine runs every run is a block";
}

// One row alone pools to its own blocks: the interval of the row's blocks,
// on their degrees of freedom. Two rows that move together are worth one
// row's degrees of freedom; a row that moves apart from the first adds its
// own. The factor is the rows' mean, each row's long-run variance over its
// run variance.
TEST(Statistics, PooledBlocksCountRowsThatMoveTogetherOnce)
{
    const std::vector<double> drifting = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.5};
    const std::vector<double> zigzag = {0.3, 0.1, 0.4, 0.1, 0.5, 0.9, 0.2, 0.6, 0.5, 0.3};
    const std::optional<PooledInflation> alone = PoolInflation({drifting});
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->rows, 1);
    const RowError own = ErrorOfRow(drifting, {}, alone);
    // Windows of five: their means square to 0.14 about 0.5, a long-run
    // variance of 10 * 5 * 0.14 / (6 * 5), on 10 / 5 - 1 degree of freedom.
    const MeanOfLogs blocks{0.5, std::sqrt(0.14 / 6), 1};
    EXPECT_EQ(own.basis, ErrorBasis::kBlocks);
    EXPECT_EQ(own.pooledRows, 1);
    EXPECT_STREQ(ErrorBasisKey(own.basis, own.pooledRows), "blocks");
    EXPECT_NEAR(own.estimate.standardError, blocks.standardError, 1e-12);
    EXPECT_NEAR(own.estimate.degreesOfFreedom, blocks.degreesOfFreedom, 1e-9);
    const RowError unpooled = ErrorOfRow(drifting);
    EXPECT_NEAR(unpooled.estimate.standardError, blocks.standardError, 1e-12) << "no pool given";
    EXPECT_EQ(unpooled.basis, ErrorBasis::kBlocks) << "no pool given";
    EXPECT_EQ(unpooled.pooledRows, 1) << "no pool given: the row's own blocks, one row";

    const std::optional<PooledInflation> twice = PoolInflation({drifting, drifting});
    EXPECT_NEAR(twice->logVariance, alone->logVariance, 1e-12) << "one row twice is one row";
    EXPECT_NEAR(twice->factor, alone->factor, 1e-12);
    EXPECT_NEAR(ErrorOfRow(drifting, {}, twice).estimate.degreesOfFreedom, blocks.degreesOfFreedom, 1e-9);
    const std::optional<PooledInflation> apart = PoolInflation({drifting, zigzag});
    const double zigzagFactor = PoolInflation({zigzag})->factor;
    EXPECT_NEAR(apart->factor, (alone->factor + zigzagFactor) / 2, 1e-12);
    EXPECT_LT(apart->logVariance, 0.75 * alone->logVariance) << "a row that moves apart adds degrees of freedom";
    const RowError pooled = ErrorOfRow(drifting, {}, apart);
    EXPECT_EQ(pooled.basis, ErrorBasis::kBlocks);
    EXPECT_EQ(pooled.pooledRows, 2);
    EXPECT_STREQ(ErrorBasisKey(pooled.basis, pooled.pooledRows), "pooled-blocks");
    EXPECT_GT(pooled.estimate.degreesOfFreedom, own.estimate.degreesOfFreedom);

    // A pool known exactly, of rows that never move together, leaves the
    // row's own run variance as all that is estimated: the n - 1 degrees of
    // freedom of ten runs' sample variance.
    const PooledInflation exact{2, 0, 1000000, 0};
    const RowError ownVarianceAlone = ErrorOfRow(zigzag, {}, exact);
    EXPECT_EQ(ownVarianceAlone.basis, ErrorBasis::kBlocks);
    EXPECT_EQ(ownVarianceAlone.pooledRows, 1000000);
    EXPECT_NEAR(ownVarianceAlone.estimate.degreesOfFreedom, 9, 1e-3);

    EXPECT_FALSE(PoolInflation({{0.1, 0.2, 0.3}})) << "too few runs for blocks";
    EXPECT_FALSE(PoolInflation({std::vector<double>(12, 0.5)})) << "no spread";
    EXPECT_EQ(ErrorOfRow({0.1, 0.3, 0.2}).basis, ErrorBasis::kRuns);
}

// Worked by hand. Five earlier measurements of three runs (and two too
// short to count) whose figures, 0.1, 0, 0.1, 0.1 and 0, scatter by 0.003
// (0.009 per run) where their runs vary by 0.0097: no more than independent
// runs would, so no state, and six steady runs get the 1 / n floor,
// sqrt(0.009 / 6), on the five measurements' 2 runs' worth each, 10. Runs
// that spread more keep their own. Where each earlier measurement's runs
// barely move and only their levels differ (0 to 0.4), the machine's state
// outlasts them, and thirty runs are far less certain than the 1 / n rule,
// sqrt(0.025 * 3 / 30), would make them.
TEST(Statistics, AMeasurementLongerThanItsHistoryIsCarriedByHowLongItsStatesLast)
{
    const EarlierLogs earlier = {{0, 0.2, 0.1}, {0.1, -0.1, 0}, {5, 6}, {0, 0.1, 0.2}, {0.2, 0, 0.1}, {9},
                                 {0.1, 0, -0.1}};
    const RowError steady = ErrorOfRow({0.05, 0.05, 0.06, 0.05, 0.05, 0.05}, earlier);
    EXPECT_EQ(steady.basis, ErrorBasis::kSpreadFloor);
    EXPECT_NEAR(steady.estimate.standardError, std::sqrt(0.009 / 6), 1e-12);
    EXPECT_EQ(steady.estimate.degreesOfFreedom, 10);
    ASSERT_TRUE(steady.spread);
    EXPECT_EQ(steady.spread->runs, 3);
    EXPECT_EQ(steady.spread->measurements, 5);
    const RowError noisy = ErrorOfRow({-1, 1, 0, -1, 1, 0}, earlier);
    EXPECT_EQ(noisy.basis, ErrorBasis::kRuns);
    EXPECT_NEAR(noisy.estimate.standardError, std::sqrt(0.8 / 6), 1e-12);
    EXPECT_NE(ErrorOfRow({0.05, 0.05, 0.06, 0.05, 0.05, 0.05}, EarlierLogs(earlier.begin() + 1, earlier.end())).basis,
              ErrorBasis::kSpreadFloor)
        << "four earlier measurements give no spread";
    EXPECT_EQ(MeasurementsShortOfSpread(earlier, 3), 0);
    EXPECT_EQ(MeasurementsShortOfSpread(earlier, 4), 5);

    EarlierLogs levels;
    for (const double level : {0.0, 0.1, 0.2, 0.3, 0.4})
        levels.push_back({level - 0.01, level + 0.01, level});
    std::vector<double> thirty(30, 0.2);
    thirty[7] = 0.21;
    const RowError persistent = ErrorOfRow(thirty, levels);
    EXPECT_EQ(persistent.basis, ErrorBasis::kSpreadFloor);
    EXPECT_GT(persistent.estimate.standardError, 2 * std::sqrt(0.025 * 3 / 30));
    const std::optional<PersistentState> state = FitPersistentState(levels, 3);
    ASSERT_TRUE(state);
    EXPECT_GT(state->persistence, 0.99);
    EXPECT_LT(state->noiseVariance, 0.01 * state->stateVariance);
    EXPECT_FALSE(FitPersistentState(levels, 2)) << "two runs tell nothing of how the state moves";
}

// Twenty measurements of 1000 runs from a machine of each shape, its state
// moving from run to run as the fit takes it: the fit finds the shape back,
// within 3.5 times how far it strays over measurements of other seeds (a
// persistence of 0.5 leaves its state hard to tell from noise).
TEST(Statistics, TheStateFittedToLongMeasurementsIsTheOneTheirRunsCameFrom)
{
    struct Machine {
        PersistentState shape;
        PersistentState tolerance;  // each share of its variances, the persistence as it is
    };
    const std::vector<Machine> machines = {
        {{0.01, 0.01, 0.5, 0}, {0.25, 0.25, 0.1, 0}},
        {{0.004, 0.02, 0.9, 0}, {0.1, 0.12, 0.01, 0}},
        {{0.01, 0.01, 0.98, 0}, {0.03, 0.2, 0.008, 0}},
    };
    std::mt19937 generator(20261223);
    std::normal_distribution<double> unit(0, 1);
    for (const auto& [shape, tolerance] : machines) {
        EarlierLogs earlier;
        for (int m = 0; m < kMostMeasurementsForSpread; ++m) {
            std::vector<double> logs;
            double state = std::sqrt(shape.stateVariance) * unit(generator);
            const double step = std::sqrt(shape.stateVariance * (1 - shape.persistence * shape.persistence));
            for (int run = 0; run < 1000; ++run) {
                logs.push_back(0.3 + state + std::sqrt(shape.noiseVariance) * unit(generator));
                state = shape.persistence * state + step * unit(generator);
            }
            earlier.push_back(logs);
        }
        const std::optional<PersistentState> fitted = FitPersistentState(earlier, 1000);
        ASSERT_TRUE(fitted);
        const std::string name = "persistence " + std::to_string(shape.persistence);
        EXPECT_NEAR(fitted->persistence, shape.persistence, tolerance.persistence) << name;
        EXPECT_NEAR(fitted->noiseVariance, shape.noiseVariance, tolerance.noiseVariance * shape.noiseVariance) << name;
        EXPECT_NEAR(fitted->stateVariance, shape.stateVariance, tolerance.stateVariance * shape.stateVariance) << name;
    }
}

// The state fitted to twenty 16-run measurements on this machine's two
// states carries their spread to longer measurements: at their own length
// it must have their figures scatter at least as much as they did, so that
// a longer measurement is never surer, per run, than theirs. The likeliest
// state left free (put back by hand) has them scatter less in 72 of the
// 100 histories.
TEST(Statistics, TheCarriedStateNeverHasTheSavedFiguresScatterLessThanTheyDid)
{
    std::mt19937 generator(20261224);
    const std::vector<MachineModel> models = MachineModels(generator);
    const MachineModel& machine = models.back();
    ASSERT_EQ(machine.name, kThisMachinesStates);
    const int runs = 16;
    for (int history = 0; history < 100; ++history) {
        EarlierLogs earlier;
        double sum = 0, squares = 0;
        for (int m = 0; m < kMostMeasurementsForSpread; ++m) {
            earlier.push_back(LogRatiosOf(machine, runs));
            const double figure = std::accumulate(earlier.back().begin(), earlier.back().end(), 0.0) / runs;
            sum += figure;
            squares += figure * figure;
        }
        const double figureVariance =
            (squares - sum * sum / kMostMeasurementsForSpread) / (kMostMeasurementsForSpread - 1);
        const std::optional<PersistentState> state = FitPersistentState(earlier, runs);
        ASSERT_TRUE(state);
        EXPECT_GE(RunVarianceOfMean(*state, runs), runs * figureVariance * (1 - 1e-9)) << "history " << history;
    }
}

// A measurement longer than its history has its own runs fitted with the
// earlier ones, since they show how long its states last past the earlier
// measurements' length. They keep a centre of their own, as a new build may
// have moved it. Kept in one store they are fitted as they come, each run
// taken once, and a fit made run by run must be the fit made of all the
// runs at once, afresh.
TEST(Statistics, AMeasurementsOwnRunsAreFittedWithItsHistoryAboutACentreOfTheirOwn)
{
    std::mt19937 generator(20261225);
    const std::vector<MachineModel> models = MachineModels(generator);
    const MachineModel& machine = models.back();
    ASSERT_EQ(machine.name, kThisMachinesStates);
    EarlierLogs earlier;
    for (int m = 0; m < kMostMeasurementsForSpread; ++m)
        earlier.push_back(LogRatiosOf(machine, 16));
    const std::vector<double> own = LogRatiosOf(machine, 300);
    StateFits fits;
    std::optional<PersistentState> runByRun;
    for (std::ptrdiff_t runs = 17; runs <= static_cast<std::ptrdiff_t>(own.size()); ++runs)
        runByRun = fits.Fit(earlier, 16, std::vector<double>(own.begin(), own.begin() + runs));
    const std::optional<PersistentState> atOnce = FitPersistentState(earlier, 16, own);
    std::vector<double> moved = own;
    for (double& log : moved)
        log -= 0.2;
    const std::optional<PersistentState> slower = FitPersistentState(earlier, 16, moved);
    ASSERT_TRUE(runByRun && atOnce && slower);
    for (const auto& [name, fitted] : {std::pair{"run by run", *runByRun}, std::pair{"moved by 0.2", *slower}}) {
        EXPECT_NEAR(fitted.persistence, atOnce->persistence, 1e-9) << name;
        EXPECT_NEAR(fitted.noiseVariance, atOnce->noiseVariance, 1e-9 * atOnce->noiseVariance) << name;
        EXPECT_NEAR(fitted.stateVariance, atOnce->stateVariance, 1e-9 * atOnce->stateVariance) << name;
        EXPECT_NEAR(fitted.degreesOfFreedom, atOnce->degreesOfFreedom, 1e-9 * atOnce->degreesOfFreedom) << name;
    }
    const std::optional<PersistentState> fromHistory = FitPersistentState(earlier, 16);
    ASSERT_TRUE(fromHistory);
    EXPECT_GT(atOnce->degreesOfFreedom, fromHistory->degreesOfFreedom) << "the own runs count";
    // Each measurement's runs are worth as many independent ones as give
    // their mean its variance, less one for its centre; the own runs too.
    const auto worth = [](const PersistentState& state, int runs) {
        return runs * (state.noiseVariance + state.stateVariance) / RunVarianceOfMean(state, runs);
    };
    EXPECT_NEAR(fromHistory->degreesOfFreedom, kMostMeasurementsForSpread * worth(*fromHistory, 16) - 1, 1e-9);
    EXPECT_NEAR(atOnce->degreesOfFreedom,
                kMostMeasurementsForSpread * worth(*atOnce, 16) - 1 + worth(*atOnce, static_cast<int>(own.size())) - 1,
                1e-9);
}

namespace {

// Each test's log ratios in one measurement of several tests on a machine.
std::vector<std::vector<double>> LogRatiosOfTests(const MachineModel& machine, int tests, int runs)
{
    const auto nextRun = machine.newMeasurementOfTests();
    std::vector<std::vector<double>> logs(static_cast<size_t>(tests));
    for (int run = 0; run < runs; ++run) {
        const MachineModel::Run factors = nextRun(tests);
        for (int test = 0; test < tests; ++test)
            logs[static_cast<size_t>(test)].push_back(std::log(factors[test].second / factors[test].first));
    }
    return logs;
}

}  // namespace

// A user's first measurement: no history, five tests at the same moments of
// the machine. Each test's interval, its blocks' inflation pooled over the
// five, must hold the ratio's long-run centre at least 93 % of the time and
// be at most 1.5 times as wide as an oracle's at 16 runs (which knows the
// spread of the figure over the experiments), under independent noise and
// under slow stretches that every test shares. The blocks of each test
// alone, put back by hand, are 2.5 times as wide under independent noise.
// Where the machine's states last longer than the measurement (this
// machine's two states), no measurement alone can see them: that is left
// to the history's spread, and only printed here.
TEST(Statistics, AFirstMeasurementPoolsItsTestsBlocksAndCoversAtNearTheOraclesWidth)
{
    std::mt19937 generator(20261220);
    const int tests = 5, experiments = 1500;
    for (const MachineModel& machine : MachineModels(generator))
        for (const int runs : {16, 30}) {
            std::vector<int> covered(tests, 0);
            std::vector<double> width(tests, 0), ownWidth(tests, 0), squaredError(tests, 0);
            for (int e = 0; e < experiments; ++e) {
                const std::vector<std::vector<double>> rows = LogRatiosOfTests(machine, tests, runs);
                const std::optional<PooledInflation> pooled = PoolInflation(rows);
                for (size_t test = 0; test < rows.size(); ++test) {
                    const RowError error = ErrorOfRow(rows[test], {}, pooled);
                    const double halfWidth =
                        StudentQuantile95(error.estimate.degreesOfFreedom) * error.estimate.standardError;
                    const double miss = error.estimate.mean - machine.logCentre;
                    covered[test] += std::abs(miss) <= halfWidth;
                    width[test] += 2 * halfWidth;
                    squaredError[test] += miss * miss;
                    const RowError own = ErrorOfRow(rows[test]);
                    ownWidth[test] += 2 * StudentQuantile95(own.estimate.degreesOfFreedom) * own.estimate.standardError;
                }
            }
            for (size_t test = 0; test < static_cast<size_t>(tests); ++test) {
                const double coverage = static_cast<double>(covered[test]) / experiments;
                const double oracle = 2 * 1.959964 * std::sqrt(squaredError[test] / experiments);
                const double widthRatio = width[test] / experiments / oracle;
                if (test == 0)
                    std::printf("%s, %d runs: coverage %.3f, width %.2f of the oracle's (each test's own blocks %.2f)\n",
                                machine.name.c_str(), runs, coverage, widthRatio, ownWidth[test] / experiments / oracle);
                if (machine.name == kThisMachinesStates)
                    continue;
                EXPECT_GE(coverage, 0.93) << machine.name << ", " << runs << " runs, test " << test;
                if (runs == 16) {
                    EXPECT_LE(widthRatio, 1.5) << machine.name << ", test " << test;
                }
            }
        }
}

namespace {

// n runs' logs of a machine whose state persists: an autoregressive state
// of the given persistence plus noise of each run's own, their variances
// in the given shares of variance.
std::vector<double> PersistentRuns(std::mt19937& generator, int n, double persistence, double noiseShare,
                                   double variance)
{
    std::normal_distribution<double> normal;
    const double stateSd = std::sqrt(variance * (1 - noiseShare)), noiseSd = std::sqrt(variance * noiseShare);
    double state = stateSd * normal(generator);
    std::vector<double> logs;
    for (int run = 0; run < n; ++run) {
        state = persistence * state + std::sqrt(1 - persistence * persistence) * stateSd * normal(generator);
        logs.push_back(state + noiseSd * normal(generator));
    }
    return logs;
}

// A history whose states are short and noisy, and a measurement of its own
// whose states are long and quiet, drawn from the seed.
struct HistoryAndOwnRuns {
    EarlierLogs earlier;
    std::vector<double> own;
};
HistoryAndOwnRuns ShortStatesThenLongOnes(int seed)
{
    std::mt19937 generator(static_cast<unsigned>(seed));
    HistoryAndOwnRuns runs;
    for (int m = 0; m < kMostMeasurementsForSpread; ++m)
        runs.earlier.push_back(PersistentRuns(generator, 8, 1 - std::pow(10, -0.2), 0.8, 0.01));
    runs.own = PersistentRuns(generator, 200, 1 - std::pow(10, -0.8), 0.2, 0.01);
    return runs;
}

}  // namespace

// The likeliest shape moves across the grid as a measurement's own runs
// come: its history shows short states and much noise, its own runs long
// states and little. Fitted run by run, the finer shapes kept about one
// likeliest are met again about another, and each must be the shape asked
// for, with every run taken; the fit at each length is the fit made at once,
// afresh, at that length. Two rows of one history (a ratio over whole
// trials and after start-up share theirs) are kept in the same store, each
// fit after the other, and neither may take the other's; nor may a row of
// another test, whose own runs are the same and whose history is not.
TEST(Statistics, AFitMadeRunByRunIsTheFitMadeAtOnceAtEachLength)
{
    int compared = 0;
    std::vector<std::string> differing;
    for (int seed = 0; seed < 10; ++seed) {
        StateFits fits;
        const HistoryAndOwnRuns drawn = ShortStatesThenLongOnes(seed);
        const EarlierLogs otherHistory = ShortStatesThenLongOnes(seed + 100).earlier;
        const std::vector<double> reversed(drawn.own.rbegin(), drawn.own.rend());
        const std::pair<const std::vector<double>*, const EarlierLogs*> rows[] = {
            {&drawn.own, &drawn.earlier}, {&reversed, &drawn.earlier}, {&drawn.own, &otherHistory}};
        for (std::ptrdiff_t runs = 9; runs <= static_cast<std::ptrdiff_t>(drawn.own.size()); ++runs)
            for (size_t row = 0; row < std::size(rows); ++row) {
                const EarlierLogs& earlier = *rows[row].second;
                const std::vector<double> part(rows[row].first->begin(), rows[row].first->begin() + runs);
                const std::optional<PersistentState> runByRun = fits.Fit(earlier, 8, part);
                if (runs % 10 != 0)
                    continue;
                const std::optional<PersistentState> atOnce = FitPersistentState(earlier, 8, part);
                ASSERT_EQ(runByRun.has_value(), atOnce.has_value());
                ++compared;
                if (atOnce &&
                    (std::fabs(runByRun->persistence - atOnce->persistence) > 1e-9 ||
                     std::fabs(runByRun->noiseVariance / atOnce->noiseVariance - 1) > 1e-9 ||
                     std::fabs(runByRun->stateVariance - atOnce->stateVariance) > 1e-9 * atOnce->stateVariance))
                    differing.push_back("seed " + std::to_string(seed) + ", row " + std::to_string(row) + ", " +
                                        std::to_string(runs) + " runs: persistence " +
                                        std::to_string(runByRun->persistence) + " against " +
                                        std::to_string(atOnce->persistence));
            }
    }
    EXPECT_EQ(compared, 600);
    EXPECT_TRUE(differing.empty()) << differing.size() << " of " << compared << " lengths differ, the first "
                                   << differing.front();
}

// A machine whose every run strays ten times as far, in every measurement,
// has the same shape of state, its variances a hundred times: the
// likelihood of every shape, the measurement's own runs taken, moves by
// the same amount, so the likeliest is the same one, on the coarse grid
// and on the finer one about it. A finer shape left without the own runs
// is likelier than it should be at one scale and less at another.
TEST(Statistics, TheFittedStateScalesWithTheRunsAndKeepsItsShape)
{
    for (int seed = 0; seed < 5; ++seed) {
        const HistoryAndOwnRuns drawn = ShortStatesThenLongOnes(seed);
        const EarlierLogs& earlier = drawn.earlier;
        const std::vector<double>& own = drawn.own;
        const auto scaled = [](std::vector<double> logs) {
            for (double& log : logs)
                log *= 10;
            return logs;
        };
        EarlierLogs wider;
        for (const std::vector<double>& logs : earlier)
            wider.push_back(scaled(logs));
        const std::optional<PersistentState> fitted = FitPersistentState(earlier, 8, own);
        const std::optional<PersistentState> widerFitted = FitPersistentState(wider, 8, scaled(own));
        ASSERT_TRUE(fitted && widerFitted) << "seed " << seed;
        EXPECT_NEAR(widerFitted->persistence, fitted->persistence, 1e-9) << "seed " << seed;
        EXPECT_NEAR(widerFitted->noiseVariance / 100, fitted->noiseVariance, 1e-9 * fitted->noiseVariance)
            << "seed " << seed;
        EXPECT_NEAR(widerFitted->stateVariance / 100, fitted->stateVariance, 1e-9 * fitted->stateVariance)
            << "seed " << seed;
        EXPECT_NEAR(widerFitted->degreesOfFreedom, fitted->degreesOfFreedom, 1e-9 * fitted->degreesOfFreedom)
            << "seed " << seed;
    }
}
