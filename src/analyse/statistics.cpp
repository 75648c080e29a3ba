/*
 * Turns frame times, frame counts and frame rates from repeated runs into the figures a report
 * shows. Frame times and counts are summarised through sorted percentiles, while ratios of counts
 * stay exact integer fractions until their percentage is truncated. Rates are worked in
 * logarithms: SummariseRateRatios averages the logs of the per-run ratios, ErrorOfRow supplies
 * their error, IntervalOf turns it back into a ratio interval, and the verdict follows from where
 * that interval lies. EstimateOfRates takes the same path for one side alone, leaving the interval
 * to its caller.
 */
#include "analyse/statistics.h"

#include "analyse/sample.h"

#include <algorithm>
#include <cmath>
#include <numeric>

double ToMicroseconds(double ms)
{
    // 1.23456 ms becomes 1234.56, rounds to 1235 and comes back as 1.235.
    return std::round(ms * 1000) / 1000;
}

double Median(std::vector<double> values)
{
    return Percentile(std::move(values), 50);
}

double Percentile(std::vector<double> values, double p)
{
    // The values came by copy, so sorting leaves the caller's run or frame order alone.
    std::sort(values.begin(), values.end());
    return PercentileOfSorted(values, p);
}

double PercentileOfSorted(const std::vector<double>& sorted, double p)
{
    // Without this, size() - 1 would wrap around for an empty vector and the index would run out
    // of range.
    if (sorted.empty())
        return 0;
    // For four values and p = 90 the rank is 2.7, so the result lies 0.7 of the way from sorted[2]
    // to sorted[3].
    const double rank = p / 100 * static_cast<double>(sorted.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(rank));
    // At p = 100 below is already the last index; the limit keeps above inside the vector.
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
    // Taken from the unsorted input, since the front of sorted is the shortest frame, not the
    // first.
    summary.firstMs = frameMs.front();
    return summary;
}

int StartupFrames(const std::vector<double>& frameMs)
{
    const size_t n = frameMs.size();
    if (n < 4)
        return 0;
    // The second half serves as the reference because start-up frames, at most the first half,
    // cannot enter it. With an odd count it holds the middle frame too.
    const double steady = Median(std::vector<double>(frameMs.begin() + static_cast<std::ptrdiff_t>(n / 2), frameMs.end()));
    size_t first = 0;
    // For 40, 30, 10, 10, 10, 10 ms the median is 10 and the limit 12.5, so the count stops at 2.
    // A slow frame after the first quick one is not start-up.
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
    // Four steady frames of 10 ms last 40 ms and give 4 / 0.04 = 100 frames per second. No steady
    // time leaves the rate at 0.
    if (steadyMs > 0)
        part.framesPerSecond = static_cast<double>(frameMs.end() - split) / (steadyMs / 1000);
    return part;
}

Histogram LogHistogram(const std::vector<double>& frameMs, int bins)
{
    Histogram histogram;
    std::vector<double> positive;
    // A time of zero or less has no logarithm, so it is left out of the bins and the counts.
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
        // The longest frame falls on the last edge and would get index bins, one too many: from 1
        // to 100 ms in two bins, 100 ms computes to about 2 and is put in bin 1.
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
    // Converted to double first, so that counts of 3 and 4 give 3.5.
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
    // Cross products of int counts can come near 2^63 in MedianFraction, and the factor 100 in
    // TruncatedPercent then needs more than 64 bits.
    __int128 numerator, denominator;  // denominator > 0
};

bool operator<(const Fraction& a, const Fraction& b)
{
    // Cross-multiplying keeps the order exact, but holds only while both denominators are
    // positive.
    return a.numerator * b.denominator < b.numerator * a.denominator;
}

long long TruncatedPercent(const Fraction& f)
{
    // Multiplying before dividing keeps 29/100 at 29, where floating point could fall just below
    // and truncate to 28.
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
    // The mean of the middle two over a common denominator: 1/2 and 3/4 give 10/16, which
    // truncates to 62 %.
    return {a.numerator * b.denominator + b.numerator * a.denominator, 2 * a.denominator * b.denominator};
}

// The interval's reach from figure, on its wider side, relative to figure.
double RelativeHalfWidth(double figure, const std::pair<double, double>& interval)
{
    // An interval from 0.5 to 2 about 1 reaches 1 upward and 0.5 downward, so the result is 1. The
    // figure must be above 0.
    return std::max(interval.second / figure - 1, 1 - interval.first / figure);
}

Verdict VerdictOf(const std::pair<double, double>& interval)
{
    // The comparisons are strict: an interval that just touches 1 is within noise.
    if (interval.first > 1)
        return Verdict::kContenderDrewMore;
    if (interval.second < 1)
        return Verdict::kBaselineDrewMore;
    return Verdict::kWithinNoise;
}

}  // namespace

std::optional<std::vector<double>> LogsOfRates(const std::vector<double>& rates)
{
    if (rates.empty())
        return std::nullopt;
    std::vector<double> logs;
    for (const double rate : rates) {
        // Written as a negation so that NaN is refused as well as 0 and negative rates.
        if (!(rate > 0))
            return std::nullopt;
        logs.push_back(std::log(rate));
    }
    return logs;
}

namespace {

LogEstimate EstimateOf(const RowError& error)
{
    // The order must follow LogEstimate's fields; the leading numbers would swap without an error.
    return {error.estimate.mean, error.estimate.standardError, error.estimate.degreesOfFreedom, error.spread,
            error.basis, error.pooledRows};
}

}  // namespace

std::optional<LogEstimate> EstimateOfRates(const std::vector<double>& rates, const EarlierLogs& earlier,
                                           const std::optional<PooledInflation>& pooled, StateFits* fits)
{
    const std::optional<std::vector<double>> logs = LogsOfRates(rates);
    if (!logs)
        return std::nullopt;
    // One run has no spread to estimate an error from, so IntervalOf will give no interval for it.
    if (logs->size() < 2)
        return LogEstimate{logs->front(), std::nullopt, 0, std::nullopt};
    return EstimateOf(ErrorOfRow(*logs, earlier, pooled, fits));
}

std::optional<std::pair<double, double>> IntervalOf(const LogEstimate& estimate)
{
    if (!estimate.standardError)
        return std::nullopt;
    // Equal reach in logs means equal factors afterwards: a log of 0 with a half-width of 0.1
    // gives about 0.905 to 1.105.
    const double halfWidth = StudentQuantile95(estimate.degreesOfFreedom) * *estimate.standardError;
    return std::make_pair(std::exp(estimate.log - halfWidth), std::exp(estimate.log + halfWidth));
}

namespace {

// The summary's interval, verdict and where its error came from.
void SetIntervalOfRuns(RatioSummary& summary, const std::vector<double>& logs, const EarlierLogs& earlier,
                       const std::optional<PooledInflation>& pooled, StateFits* fits)
{
    const int runsPerBlock = RunsPerBlock(static_cast<int>(logs.size()));
    if (runsPerBlock > 1)
        summary.components = ComponentsOf(logs, runsPerBlock);
    const LogEstimate estimate = EstimateOf(ErrorOfRow(logs, earlier, pooled, fits));
    summary.interval = IntervalOf(estimate);
    summary.degreesOfFreedom = estimate.degreesOfFreedom;
    summary.spread = estimate.spread;
    summary.basis = estimate.basis;
    summary.pooledRows = estimate.pooledRows;
    // Relies on the estimate having a standard error, without which IntervalOf returns nothing to
    // dereference.
    summary.verdict = VerdictOf(*summary.interval);
}

}  // namespace

std::optional<long long> CountPercent(const std::vector<std::pair<int, int>>& counts)
{
    // Skipping runs with a baseline of 0 also keeps each denominator positive, as the comparison
    // needs. A contender of 0 stays in as a ratio of 0.
    std::vector<Fraction> ratios;
    for (const auto& [baseline, contender] : counts)
        if (baseline > 0)
            ratios.push_back({contender, baseline});
    if (ratios.empty())
        return std::nullopt;
    return TruncatedPercent(MedianFraction(ratios));
}

std::optional<std::vector<double>> LogRatiosForInterval(const std::vector<std::pair<double, double>>& rates)
{
    std::vector<double> logs;
    for (const auto& [baseline, contender] : rates) {
        if (baseline <= 0)
            continue;
        // Unlike a baseline of 0, this refuses the whole interval: leaving the run out would hide
        // a failure of the contender.
        if (!(contender > 0))
            return std::nullopt;
        logs.push_back(std::log(contender / baseline));
    }
    if (logs.size() < 2)
        return std::nullopt;
    return logs;
}

RatioSummary SummariseRateRatios(const std::vector<std::pair<double, double>>& rates, const EarlierLogs& earlier,
                                 const std::optional<PooledInflation>& pooled, StateFits* fits)
{
    RatioSummary summary;
    std::vector<double> logs;
    for (const auto& [baseline, contender] : rates) {
        if (baseline <= 0)
            continue;
        // Counted before the contender is looked at, so comparableRuns can exceed the number of
        // logs.
        ++summary.comparableRuns;
        if (contender > 0)
            logs.push_back(std::log(contender / baseline));
    }
    if (summary.comparableRuns == 0)
        return summary;
    // Ratios of 0.5 and 2 average to 1 in logs, not 1.25. With no logs the figure is 0, as MeanOf
    // needs at least one value.
    const double geometricMean = logs.empty() ? 0 : std::exp(MeanOf(logs));
    summary.percent = std::llround(geometricMean * 100);
    summary.verdict = Verdict::kNoInterval;
    // When this succeeds, no comparable run was dropped above, so the figure and the interval rest
    // on the same logs and the figure is above 0.
    if (const std::optional<std::vector<double>> forInterval = LogRatiosForInterval(rates)) {
        SetIntervalOfRuns(summary, *forInterval, earlier, pooled, fits);
        summary.halfWidth = RelativeHalfWidth(geometricMean, *summary.interval);
    }
    return summary;
}
