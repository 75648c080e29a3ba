#pragma once

// Figures drawn from repeated runs: frame-time summaries, frame counts over
// the runs, and the ratio of a contender to its baseline with its confidence
// interval. Plain functions of plain numbers; nothing here needs a window.

#include "analyse/intervals.h"

#include <optional>
#include <utility>
#include <vector>

// Milliseconds rounded to the microsecond: the precision a results file
// keeps every time in.
double ToMicroseconds(double ms);

// The median; 0 for no values. An even count gives the mean of the middle two.
double Median(std::vector<double> values);

// The p-th percentile (0 to 100) by linear interpolation between the closest
// ranks, as NumPy and R do by default; 0 for no values.
double Percentile(std::vector<double> values, double p);

// The same, of values already in ascending order: several percentiles of
// one set then need one sort.
double PercentileOfSorted(const std::vector<double>& sorted, double p);

struct FrameTimeSummary {
    int frames = 0;  // 0 when nothing was recorded; the rest is then 0 too
    double medianMs = 0, p90Ms = 0, p99Ms = 0, maxMs = 0;
    double firstMs = 0;  // the first frame alone: it carries one-time work
};
FrameTimeSummary SummariseFrameTimes(const std::vector<double>& frameMs);

// How many of a trial's first frames are start-up: the libraries' one-time
// work (textures handed to the driver, glyphs rasterised, memory faulted in)
// rather than the workload. They end at the first frame within 25 % of the
// median of the trial's second half, and are never more than half the
// frames; a trial of fewer than four frames has none.
constexpr double kStartupTolerance = 1.25;
int StartupFrames(const std::vector<double>& frameMs);

// The trial after its start-up: its frames and their time.
struct SteadyPart {
    int startupFrames = 0;
    double startupMs = 0;      // the start-up frames' time together
    double framesPerSecond = 0;  // of the frames after them; 0 when none
};
SteadyPart SteadyAfterStartup(const std::vector<double>& frameMs);

// Frame times counted in bins of equal width on a logarithmic scale, from
// the shortest to the longest: a page shows the distribution of a long
// measurement's frames without carrying every one of them.
struct Histogram {
    std::vector<double> edgesMs;  // bins + 1 of them, ascending; empty for no frame
    std::vector<int> counts;      // frames in [edge i, edge i + 1), the last bin closed
};
constexpr int kHistogramBins = 40;
Histogram LogHistogram(const std::vector<double>& frameMs, int bins = kHistogramBins);

struct CountSummary {
    double median = 0;  // a whole number, or one half between two
    int min = 0, max = 0;
};
CountSummary SummariseCounts(const std::vector<int>& counts);

// How the runs of one test compare a contender with its baseline.
enum class Verdict {
    kContenderDrewMore,  // the whole interval lies above 100 %
    kBaselineDrewMore,   // the whole interval lies below 100 %
    kWithinNoise,        // the interval contains 100 %
    kNoInterval,         // too few runs, or a run that cannot enter the interval
    kNotComparable,      // no run in which the baseline displayed a frame
};

// A figure in logarithms, with the standard error of its log and that
// error's degrees of freedom; no error from a single run.
struct LogEstimate {
    double log = 0;
    std::optional<double> standardError;
    double degreesOfFreedom = 0;
    std::optional<MachineSpread> spread;  // the earlier measurements' that set the error, if theirs
    ErrorBasis basis = ErrorBasis::kRuns;
    int pooledRows = 0;  // with ErrorBasis::kBlocks: the rows its inflation rests on, 1 for its own
};

// The logs of rates, in run order; none while a rate is 0 or there is no
// run.
std::optional<std::vector<double>> LogsOfRates(const std::vector<double>& rates);

// A side's estimate from its runs' frame rates, in run order, with the same
// interval the ratios have (ErrorOfRow); none while a rate is 0 or there is
// no run.
std::optional<LogEstimate> EstimateOfRates(const std::vector<double>& rates, const EarlierLogs& earlier = {},
                                           const std::optional<PooledInflation>& pooled = std::nullopt,
                                           StateFits* fits = nullptr);

// The 95 % t-interval of an estimate, taken back from logarithms; none
// without a standard error.
std::optional<std::pair<double, double>> IntervalOf(const LogEstimate& estimate);

struct RatioSummary {
    int comparableRuns = 0;  // runs in which the baseline displayed at least one frame
    // The ratio contender/baseline as a whole percentage (see the two
    // functions below for which); none when no run is comparable.
    std::optional<long long> percent;
    // The 95 % confidence interval of the ratio, as fractions (1.0 = equal).
    std::optional<std::pair<double, double>> interval;
    double degreesOfFreedom = 0;  // of the interval's standard error
    // How far the interval reaches from the figure it surrounds, on its
    // wider side, as a fraction of that figure (0.05: within 5 %); given
    // with the interval of rates.
    std::optional<double> halfWidth;
    // How the runs varied within and between blocks, where there were blocks.
    std::optional<VarianceComponents> components;
    // The earlier measurements' spread that set the interval's width, where
    // they gave it, or its floor; without it the interval is over the runs
    // or blocks of them.
    std::optional<MachineSpread> spread;
    ErrorBasis basis = ErrorBasis::kRuns;
    int pooledRows = 0;  // with ErrorBasis::kBlocks: the rows its inflation rests on, 1 for its own
    Verdict verdict = Verdict::kNotComparable;
};

// counts holds (baseline frames, contender frames) for each run: the median
// of the per-run ratios, contender over baseline, as a whole percentage
// truncated toward zero, as the single-run report has always given it; none
// when no run's baseline displayed a frame.
std::optional<long long> CountPercent(const std::vector<std::pair<int, int>>& counts);

// The logs of the per-run ratios that an interval of rates rests on: none
// unless at least two runs are comparable and every comparable run's
// contender rate is above 0.
std::optional<std::vector<double>> LogRatiosForInterval(const std::vector<std::pair<double, double>>& rates);

// rates holds (baseline, contender) frames per second for each run, in run
// order. The figure is the geometric mean of the per-run ratios, rounded to a whole
// percentage, and the interval the same Student t-interval about it, so the
// figure always lies within its interval. As with counts, a run whose
// baseline rate is 0 is not comparable, and a comparable run whose
// contender rate is 0 leaves the figure to the other runs and allows no
// interval.
RatioSummary SummariseRateRatios(const std::vector<std::pair<double, double>>& rates,
                                 const EarlierLogs& earlier = {},
                                 const std::optional<PooledInflation>& pooled = std::nullopt,
                                 StateFits* fits = nullptr);
