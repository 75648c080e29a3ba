#pragma once

// Figures drawn from repeated runs: frame-time summaries, frame counts over
// the runs, and the ratio of a contender to its baseline with its confidence
// interval. Plain functions of plain numbers; nothing here needs a window.

#include <optional>
#include <utility>
#include <vector>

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

// Runs that follow each other share the machine's state of the moment (what
// else runs beside the program, on its CPUs and in the caches and memory
// they share), and on a shared machine that state moves over tens of
// seconds. A ratio's interval is therefore drawn from the means of blocks of
// consecutive runs where they spread more than the runs do: it then carries
// the machine's slow swings as well as the noise from run to run. With n
// runs a block holds n^0.7 of them, rounded down, so that both the blocks
// and their number grow with the runs (two blocks at 9 to 29 runs, three
// from 36, four from 96, five from 210). Shorter blocks (n^0.6, sqrt(n)) were
// shorter than the slow stretches often enough that a measurement stopped on
// them missed the true ratio one time in five. Below kFewestRunsInBlocks
// each run is a block of its own, and the interval covers the noise from run
// to run only.
constexpr int kFewestRunsInBlocks = 9;
constexpr double kBlockLengthPower = 0.7;
int RunsPerBlock(int runs);

// How the logarithm of a ratio varied at the two levels, from a one-way
// analysis of variance of the runs grouped into blocks.
struct VarianceComponents {
    int blocks = 0;
    int runsPerBlock = 0;       // the last block also takes the runs left over
    double runToRun = 0;        // standard deviation of a run about its block's mean
    double blockToBlock = 0;    // standard deviation of the blocks' own levels, beyond what their runs explain
    double varianceRatio = 0;   // between blocks over within them: about 1 when the machine held still
    double pValue = 1;          // of a ratio that large among blocks that do not differ
};

// The components of logs, in run order, grouped by runsPerBlock; none for
// fewer than two blocks or no run-to-run spread to compare with.
std::optional<VarianceComponents> ComponentsOf(const std::vector<double>& logs, int runsPerBlock);

// The two-sided 95 % quantile of Student's t with these degrees of freedom.
double StudentQuantile95(double degreesOfFreedom);

// The mean of logs (in run order) and its standard error at the level that
// carries the variance: from the means of every runsPerBlock consecutive
// runs (overlapping batch means, on the degrees of freedom of the separate
// blocks), or from the runs themselves, whichever gives the wider 95 %
// interval. With 1, that of independent runs. It needs more runs than a
// block holds.
struct MeanOfLogs {
    double mean = 0;
    double standardError = 0;
    double degreesOfFreedom = 0;  // of the standard error
};
MeanOfLogs MeanAndErrorOfLogs(const std::vector<double>& logs, int runsPerBlock);

// The 95 % t-interval of that mean, taken back to ratios.
struct LogInterval {
    std::pair<double, double> bounds;
    double degreesOfFreedom = 0;  // of the standard error it rests on
};
LogInterval IntervalOfLogs(const std::vector<double>& logs, int runsPerBlock);

// How much more separate measurements on one machine scatter than each
// one's runs say. The machine's state (what else runs beside the program,
// how fast its shared cache is clocked) holds for tens of seconds to
// minutes, and a row's ratio moves with it: a measurement meets a share of
// the machine's states that the next one does not, and its runs, which all
// shared that share, cannot show it. Earlier measurements of the same row
// can: their figures against the errors their own runs gave them.
struct MachineSpread {
    // The variance of a measurement's mean log times its runs: how far the
    // figures of separate measurements scatter, per run.
    double runVariance = 0;
    double degreesOfFreedom = 0;  // the measurements less one
    int measurements = 0;
};

// Each earlier measurement's logs, in run order; the newest first. Only
// measurements of a number of runs fixed beforehand: one that stopped on
// its own figures (to a precision goal) stopped when they looked steady,
// and the runs of such measurements spread less than the machine does.
using EarlierLogs = std::vector<std::vector<double>>;

// The spread needs this many earlier measurements; it uses the newest
// kMostMeasurementsForSpread of them.
constexpr int kFewestMeasurementsForSpread = 5;
constexpr int kMostMeasurementsForSpread = 20;

// For a measurement of runs runs (at least two), from the earlier
// measurements of a fixed number of runs, at least as many: the variance
// of the means of their first runs runs, on the measurements less one.
// Their first runs runs only, because the machine's states last for many
// runs, so that the figure of a longer measurement scatters less than its
// length alone would say, and that of a shorter one more. None with fewer
// such measurements than kFewestMeasurementsForSpread.
std::optional<MachineSpread> SpreadOfMeasurements(const EarlierLogs& earlier, int runs);

// The mean of logs and its standard error where earlier measurements give
// the machine's spread: the error the spread gives a measurement of that
// many runs, on its degrees of freedom, or the runs' own where that is the
// larger, so that a measurement noisier than the machine's history keeps
// it. None where they give no spread.
struct MeanFromEarlier {
    MeanOfLogs estimate;
    std::optional<MachineSpread> spread;  // where it set the error
};
std::optional<MeanFromEarlier> MeanAndErrorFromEarlier(const std::vector<double>& logs, const EarlierLogs& earlier);

// A figure in logarithms, with the standard error of its log and that
// error's degrees of freedom; no error from a single run.
struct LogEstimate {
    double log = 0;
    std::optional<double> standardError;
    double degreesOfFreedom = 0;
    std::optional<MachineSpread> spread;  // the earlier measurements' that set the error, if theirs
};

// A side's estimate from its runs' frame rates, in run order, with the same
// interval the ratios have (at the machine's spread where it is known, else
// over blocks of consecutive runs from 9 runs on); none while a rate is 0 or
// there is no run.
std::optional<LogEstimate> EstimateOfRates(const std::vector<double>& rates, const EarlierLogs& earlier = {});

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
    // they gave it; without it the interval is over blocks of runs.
    std::optional<MachineSpread> spread;
    Verdict verdict = Verdict::kNotComparable;
};

// counts holds (baseline frames, contender frames) for each run, in run
// order. The interval is a Student t-interval on the logarithms of the
// per-run ratios, over blocks of consecutive runs (above), taken back to
// ratios: it needs two comparable runs, and none of them with 0 contender
// frames.
RatioSummary SummariseRatios(const std::vector<std::pair<int, int>>& counts);

// rates holds (baseline, contender) frames per second for each run, in run
// order. The
// figure is the geometric mean of the per-run ratios, rounded to a whole
// percentage, and the interval the same Student t-interval about it, so the
// figure always lies within its interval. As with counts, a run whose
// baseline rate is 0 is not comparable, and a comparable run whose
// contender rate is 0 leaves the figure to the other runs and allows no
// interval.
RatioSummary SummariseRateRatios(const std::vector<std::pair<double, double>>& rates,
                                 const EarlierLogs& earlier = {});
