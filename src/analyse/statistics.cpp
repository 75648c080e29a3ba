#include "analyse/statistics.h"

#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

double Median(std::vector<double> values)
{
    return Percentile(std::move(values), 50);
}

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return PercentileOfSorted(values, p);
}

double PercentileOfSorted(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    const double rank = p / 100 * static_cast<double>(sorted.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(rank));
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (rank - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

FrameTimeSummary SummariseFrameTimes(const std::vector<double>& frameMs)
{
    FrameTimeSummary summary;
    if (frameMs.empty())
        return summary;
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    summary.frames = static_cast<int>(frameMs.size());
    summary.medianMs = PercentileOfSorted(sorted, 50);
    summary.p90Ms = PercentileOfSorted(sorted, 90);
    summary.p99Ms = PercentileOfSorted(sorted, 99);
    summary.maxMs = sorted.back();
    summary.firstMs = frameMs.front();
    return summary;
}

int StartupFrames(const std::vector<double>& frameMs)
{
    const size_t n = frameMs.size();
    if (n < 4)
        return 0;
    const double steady = Median(std::vector<double>(frameMs.begin() + static_cast<std::ptrdiff_t>(n / 2), frameMs.end()));
    size_t first = 0;
    while (first < n / 2 && frameMs[first] > kStartupTolerance * steady)
        ++first;
    return static_cast<int>(first);
}

SteadyPart SteadyAfterStartup(const std::vector<double>& frameMs)
{
    SteadyPart part;
    part.startupFrames = StartupFrames(frameMs);
    const auto split = frameMs.begin() + part.startupFrames;
    part.startupMs = std::accumulate(frameMs.begin(), split, 0.0);
    const double steadyMs = std::accumulate(split, frameMs.end(), 0.0);
    if (steadyMs > 0)
        part.framesPerSecond = static_cast<double>(frameMs.end() - split) / (steadyMs / 1000);
    return part;
}

Histogram LogHistogram(const std::vector<double>& frameMs, int bins)
{
    Histogram histogram;
    std::vector<double> positive;
    for (const double ms : frameMs)
        if (ms > 0)
            positive.push_back(ms);
    if (positive.empty() || bins < 1)
        return histogram;
    const auto [shortest, longest] = std::minmax_element(positive.begin(), positive.end());
    const double low = std::log(*shortest);
    // Frames all of one length still make a bin of some width.
    const double high = std::max(std::log(*longest), low + 1e-6);
    const double width = (high - low) / bins;
    for (int edge = 0; edge <= bins; ++edge)
        histogram.edgesMs.push_back(std::exp(low + width * edge));
    histogram.counts.assign(static_cast<size_t>(bins), 0);
    for (const double ms : positive) {
        const int bin = std::min(bins - 1, static_cast<int>((std::log(ms) - low) / width));
        ++histogram.counts[static_cast<size_t>(std::max(0, bin))];
    }
    return histogram;
}

CountSummary SummariseCounts(const std::vector<int>& counts)
{
    CountSummary summary;
    if (counts.empty())
        return summary;
    summary.median = Median(std::vector<double>(counts.begin(), counts.end()));
    const auto [min, max] = std::minmax_element(counts.begin(), counts.end());
    summary.min = *min;
    summary.max = *max;
    return summary;
}

namespace {

// A ratio of two frame counts, kept exact so that its percentage truncates
// the way the single-run report's integer arithmetic does.
struct Fraction {
    __int128 numerator, denominator;  // denominator > 0
};

bool operator<(const Fraction& a, const Fraction& b)
{
    return a.numerator * b.denominator < b.numerator * a.denominator;
}

long long TruncatedPercent(const Fraction& f)
{
    return static_cast<long long>(f.numerator * 100 / f.denominator);
}

Fraction MedianFraction(std::vector<Fraction> fractions)
{
    std::sort(fractions.begin(), fractions.end());
    const size_t middle = fractions.size() / 2;
    if (fractions.size() % 2 == 1)
        return fractions[middle];
    const Fraction& a = fractions[middle - 1];
    const Fraction& b = fractions[middle];
    return {a.numerator * b.denominator + b.numerator * a.denominator, 2 * a.denominator * b.denominator};
}

double MeanOf(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// The interval's reach from figure, on its wider side, relative to figure.
double RelativeHalfWidth(double figure, const std::pair<double, double>& interval)
{
    return std::max(interval.second / figure - 1, 1 - interval.first / figure);
}

Verdict VerdictOf(const std::pair<double, double>& interval)
{
    if (interval.first > 1)
        return Verdict::kContenderDrewMore;
    if (interval.second < 1)
        return Verdict::kBaselineDrewMore;
    return Verdict::kWithinNoise;
}

}  // namespace

int RunsPerBlock(int runs)
{
    if (runs < kFewestRunsInBlocks)
        return 1;
    return static_cast<int>(std::floor(std::pow(static_cast<double>(runs), kBlockLengthPower)));
}

namespace {

// The runs' blocks as [begin, end) positions: floor(n / k) blocks of k runs,
// the last also holding the runs that do not fill a block of their own. A
// new run then changes the last block only, and never moves a boundary.
std::vector<std::pair<size_t, size_t>> Blocks(size_t runs, int runsPerBlock)
{
    const size_t perBlock = static_cast<size_t>(std::max(1, runsPerBlock));
    const size_t count = runs / perBlock;
    std::vector<std::pair<size_t, size_t>> blocks;
    size_t begin = 0;
    for (size_t block = 0; block < count; ++block) {
        const size_t end = block + 1 == count ? runs : begin + perBlock;
        blocks.emplace_back(begin, end);
        begin = end;
    }
    return blocks;
}

double MeanOfRange(const std::vector<double>& values, std::pair<size_t, size_t> range)
{
    double sum = 0;
    for (size_t i = range.first; i < range.second; ++i)
        sum += values[i];
    return sum / static_cast<double>(range.second - range.first);
}

}  // namespace

std::optional<VarianceComponents> ComponentsOf(const std::vector<double>& logs, int runsPerBlock)
{
    const auto blocks = Blocks(logs.size(), runsPerBlock);
    const double n = static_cast<double>(logs.size());
    const double b = static_cast<double>(blocks.size());
    if (blocks.size() < 2 || n <= b)
        return std::nullopt;
    const double mean = MeanOf(logs);
    double between = 0, within = 0, squaredSizes = 0;
    for (const auto& block : blocks) {
        const double size = static_cast<double>(block.second - block.first);
        const double blockMean = MeanOfRange(logs, block);
        between += size * (blockMean - mean) * (blockMean - mean);
        for (size_t i = block.first; i < block.second; ++i)
            within += (logs[i] - blockMean) * (logs[i] - blockMean);
        squaredSizes += size * size;
    }
    const double meanSquareBetween = between / (b - 1);
    const double meanSquareWithin = within / (n - b);
    if (meanSquareWithin <= 0)
        return std::nullopt;
    // The effective block size of an unbalanced one-way layout.
    const double sizeForBetween = (n - squaredSizes / n) / (b - 1);
    VarianceComponents components;
    components.blocks = static_cast<int>(blocks.size());
    components.runsPerBlock = runsPerBlock;
    components.runToRun = std::sqrt(meanSquareWithin);
    components.blockToBlock = std::sqrt(std::max(0.0, (meanSquareBetween - meanSquareWithin) / sizeForBetween));
    components.varianceRatio = meanSquareBetween / meanSquareWithin;
    const boost::math::fisher_f f(b - 1, n - b);
    components.pValue = boost::math::cdf(boost::math::complement(f, components.varianceRatio));
    return components;
}

namespace {

struct StandardError {
    double value = 0;
    double degreesOfFreedom = 0;
};

// Of the mean of logs, from the means of every run of runsPerBlock
// consecutive runs (overlapping batch means): each run enters several of
// them, so the estimate is steadier than that of the separate blocks, and no
// boundary falls where it happens to flatter the runs. Its degrees of freedom
// are those of the separate blocks, n / k - 1: the overlapping means are
// worth more than that only with many blocks, and a stop rule that trusts
// them sooner stops on an error estimated too small. A length of one gives
// the usual s / sqrt(n) on n - 1.
StandardError StandardErrorOverBlocks(const std::vector<double>& logs, int runsPerBlock)
{
    const size_t n = logs.size();
    const size_t k = static_cast<size_t>(std::max(1, runsPerBlock));
    const double mean = MeanOf(logs);
    double window = std::accumulate(logs.begin(), logs.begin() + static_cast<std::ptrdiff_t>(k), 0.0);
    double squares = 0;
    for (size_t begin = 0;; ++begin) {
        const double deviation = window / static_cast<double>(k) - mean;
        squares += deviation * deviation;
        if (begin + k == n)
            break;
        window += logs[begin + k] - logs[begin];
    }
    const double runs = static_cast<double>(n), length = static_cast<double>(k);
    // The long-run variance of one run, as the batch means estimate it.
    const double longRunVariance = runs * length * squares / ((runs - length + 1) * (runs - length));
    return {std::sqrt(longRunVariance / runs), runs / length - 1};
}

}  // namespace

double StudentQuantile95(double degreesOfFreedom)
{
    const boost::math::students_t t(degreesOfFreedom);
    return boost::math::quantile(boost::math::complement(t, 0.025));
}

namespace {

// The standard error at the level that carries the variance, with the t
// quantile of its degrees of freedom, which the choice has already paid for.
struct ErrorAndQuantile {
    StandardError error;
    double quantile = 0;
};

ErrorAndQuantile ErrorAtTheWiderInterval(const std::vector<double>& logs, int runsPerBlock)
{
    const StandardError overRuns = StandardErrorOverBlocks(logs, 1);
    ErrorAndQuantile chosen{overRuns, StudentQuantile95(overRuns.degreesOfFreedom)};
    if (runsPerBlock > 1) {
        // The wider of the two intervals: the blocks' few degrees of freedom
        // are part of what they say. Taking the blocks only where their
        // error is the larger let a measurement in a slow stretch stop on the
        // runs' narrow interval.
        const StandardError overBlocks = StandardErrorOverBlocks(logs, runsPerBlock);
        const double quantile = StudentQuantile95(overBlocks.degreesOfFreedom);
        if (quantile * overBlocks.value > chosen.quantile * chosen.error.value)
            chosen = {overBlocks, quantile};
    }
    return chosen;
}

}  // namespace

MeanOfLogs MeanAndErrorOfLogs(const std::vector<double>& logs, int runsPerBlock)
{
    const StandardError error = ErrorAtTheWiderInterval(logs, runsPerBlock).error;
    return {MeanOf(logs), error.value, error.degreesOfFreedom};
}

LogInterval IntervalOfLogs(const std::vector<double>& logs, int runsPerBlock)
{
    const ErrorAndQuantile chosen = ErrorAtTheWiderInterval(logs, runsPerBlock);
    const double mean = MeanOf(logs);
    const double halfWidth = chosen.quantile * chosen.error.value;
    return {{std::exp(mean - halfWidth), std::exp(mean + halfWidth)}, chosen.error.degreesOfFreedom};
}

std::optional<LogEstimate> EstimateOfRates(const std::vector<double>& rates, const EarlierLogs& earlier)
{
    if (rates.empty())
        return std::nullopt;
    std::vector<double> logs;
    for (const double rate : rates) {
        if (!(rate > 0))
            return std::nullopt;
        logs.push_back(std::log(rate));
    }
    if (logs.size() < 2)
        return LogEstimate{logs.front(), std::nullopt, 0, std::nullopt};
    if (const std::optional<MeanFromEarlier> fromEarlier = MeanAndErrorFromEarlier(logs, earlier)) {
        const MeanOfLogs& estimate = fromEarlier->estimate;
        return LogEstimate{estimate.mean, estimate.standardError, estimate.degreesOfFreedom, fromEarlier->spread};
    }
    const MeanOfLogs estimate = MeanAndErrorOfLogs(logs, RunsPerBlock(static_cast<int>(logs.size())));
    return LogEstimate{estimate.mean, estimate.standardError, estimate.degreesOfFreedom, std::nullopt};
}

std::optional<std::pair<double, double>> IntervalOf(const LogEstimate& estimate)
{
    if (!estimate.standardError)
        return std::nullopt;
    const double halfWidth = StudentQuantile95(estimate.degreesOfFreedom) * *estimate.standardError;
    return std::make_pair(std::exp(estimate.log - halfWidth), std::exp(estimate.log + halfWidth));
}

std::optional<MachineSpread> SpreadOfMeasurements(const EarlierLogs& earlier, int runs)
{
    if (runs < 2)
        return std::nullopt;
    std::vector<double> figures;
    for (const std::vector<double>& logs : earlier) {
        if (static_cast<int>(logs.size()) < runs)
            continue;
        figures.push_back(std::accumulate(logs.begin(), logs.begin() + runs, 0.0) / runs);
        if (static_cast<int>(figures.size()) == kMostMeasurementsForSpread)
            break;
    }
    const int k = static_cast<int>(figures.size());
    if (k < kFewestMeasurementsForSpread)
        return std::nullopt;
    const double centre = MeanOf(figures);
    double squares = 0;
    for (const double figure : figures)
        squares += (figure - centre) * (figure - centre);
    return MachineSpread{squares / (k - 1) * runs, static_cast<double>(k - 1), k};
}

std::optional<MeanFromEarlier> MeanAndErrorFromEarlier(const std::vector<double>& logs, const EarlierLogs& earlier)
{
    if (logs.size() < 2)
        return std::nullopt;
    const std::optional<MachineSpread> spread = SpreadOfMeasurements(earlier, static_cast<int>(logs.size()));
    if (!spread)
        return std::nullopt;
    const StandardError overRuns = StandardErrorOverBlocks(logs, 1);
    const double fromSpread = std::sqrt(spread->runVariance / static_cast<double>(logs.size()));
    if (overRuns.value > fromSpread)
        return MeanFromEarlier{{MeanOf(logs), overRuns.value, overRuns.degreesOfFreedom}, std::nullopt};
    return MeanFromEarlier{{MeanOf(logs), fromSpread, spread->degreesOfFreedom}, spread};
}

namespace {

// The summary's interval: at the earlier measurements' spread where they
// give it and it is the wider, else at the blocks that its runs make.
void SetIntervalOfRuns(RatioSummary& summary, const std::vector<double>& logs, const EarlierLogs& earlier)
{
    const int runsPerBlock = RunsPerBlock(static_cast<int>(logs.size()));
    if (runsPerBlock > 1)
        summary.components = ComponentsOf(logs, runsPerBlock);
    if (const std::optional<MeanFromEarlier> fromEarlier = MeanAndErrorFromEarlier(logs, earlier)) {
        const MeanOfLogs& estimate = fromEarlier->estimate;
        summary.spread = fromEarlier->spread;
        const double halfWidth = StudentQuantile95(estimate.degreesOfFreedom) * estimate.standardError;
        summary.interval = {std::exp(estimate.mean - halfWidth), std::exp(estimate.mean + halfWidth)};
        summary.degreesOfFreedom = estimate.degreesOfFreedom;
        return;
    }
    const LogInterval interval = IntervalOfLogs(logs, runsPerBlock);
    summary.interval = interval.bounds;
    summary.degreesOfFreedom = interval.degreesOfFreedom;
}

}  // namespace

RatioSummary SummariseRatios(const std::vector<std::pair<int, int>>& counts)
{
    RatioSummary summary;
    std::vector<Fraction> ratios;
    std::vector<double> logs;
    bool everyRatioPositive = true;
    for (const auto& [baseline, contender] : counts) {
        if (baseline <= 0)
            continue;
        ratios.push_back({contender, baseline});
        everyRatioPositive = everyRatioPositive && contender > 0;
        if (contender > 0)
            logs.push_back(std::log(static_cast<double>(contender) / baseline));
    }
    summary.comparableRuns = static_cast<int>(ratios.size());
    if (ratios.empty())
        return summary;
    summary.percent = TruncatedPercent(MedianFraction(ratios));
    summary.verdict = Verdict::kNoInterval;
    if (ratios.size() < 2 || !everyRatioPositive)
        return summary;
    SetIntervalOfRuns(summary, logs, {});
    summary.verdict = VerdictOf(*summary.interval);
    return summary;
}

RatioSummary SummariseRateRatios(const std::vector<std::pair<double, double>>& rates,
                                 const EarlierLogs& earlier)
{
    RatioSummary summary;
    std::vector<double> logs;
    for (const auto& [baseline, contender] : rates) {
        if (baseline <= 0)
            continue;
        ++summary.comparableRuns;
        if (contender > 0)
            logs.push_back(std::log(contender / baseline));
    }
    if (summary.comparableRuns == 0)
        return summary;
    const double geometricMean = logs.empty() ? 0 : std::exp(MeanOf(logs));
    summary.percent = std::llround(geometricMean * 100);
    summary.verdict = Verdict::kNoInterval;
    if (logs.size() < 2 || static_cast<int>(logs.size()) < summary.comparableRuns)
        return summary;
    SetIntervalOfRuns(summary, logs, earlier);
    summary.halfWidth = RelativeHalfWidth(geometricMean, *summary.interval);
    summary.verdict = VerdictOf(*summary.interval);
    return summary;
}
