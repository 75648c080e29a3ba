#include "analyse/intervals.h"

#include "analyse/sample.h"

#include <boost/math/distributions/fisher_f.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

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

// The standard error at the level that carries the variance, with the t
// quantile of its degrees of freedom, which the choice has already paid for.
struct ErrorAndQuantile {
    StandardError error;
    double quantile = 0;
};

ErrorAndQuantile Quantified(StandardError error)
{
    return {error, StudentQuantile95(error.degreesOfFreedom)};
}

// The wider of two intervals: the blocks' few degrees of freedom are part
// of what they say. Taking the blocks only where their error is the larger
// let a measurement in a slow stretch stop on the runs' narrow interval.
bool Wider(const ErrorAndQuantile& a, const ErrorAndQuantile& b)
{
    return a.quantile * a.error.value > b.quantile * b.error.value;
}

// The correlation of two rows over the runs both have; 0 where either holds
// still over them.
double CorrelationOverCommonRuns(const std::vector<double>& a, const std::vector<double>& b)
{
    const size_t n = std::min(a.size(), b.size());
    if (n < 3)
        return 0;
    const std::vector<double> x(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<double> y(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
    const double meanX = MeanOf(x), meanY = MeanOf(y);
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < n; ++i) {
        xy += (x[i] - meanX) * (y[i] - meanY);
        xx += (x[i] - meanX) * (x[i] - meanX);
        yy += (y[i] - meanY) * (y[i] - meanY);
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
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

std::optional<PooledInflation> PoolInflation(const std::vector<std::vector<double>>& rows)
{
    std::vector<const std::vector<double>*> pooled;
    std::vector<double> factors, logVariances;
    for (const std::vector<double>& logs : rows) {
        const int runs = static_cast<int>(logs.size());
        if (runs < kFewestRunsInBlocks)
            continue;
        const double variance = SampleVariance(logs);
        if (!(variance > 0))
            continue;
        const StandardError overBlocks = StandardErrorOverBlocks(logs, RunsPerBlock(runs));
        pooled.push_back(&logs);
        factors.push_back(overBlocks.value * overBlocks.value * runs / variance);
        // A variance on d degrees of freedom: its log varies by 2 / d.
        logVariances.push_back(2 / overBlocks.degreesOfFreedom);
    }
    const size_t count = pooled.size();
    if (count == 0)
        return std::nullopt;
    // The variance of the mean of the factors' logs, each pair of rows
    // weighted by their squared correlation: rows that move together are
    // one row's worth, rows that do not are each their own.
    double logVariance = 0, squaredCorrelations = 0;
    for (size_t a = 0; a < count; ++a)
        for (size_t b = 0; b < count; ++b) {
            const double correlation = a == b ? 1 : CorrelationOverCommonRuns(*pooled[a], *pooled[b]);
            logVariance += correlation * correlation * std::sqrt(logVariances[a] * logVariances[b]);
            if (a != b)
                squaredCorrelations += correlation * correlation;
        }
    const double rowsCount = static_cast<double>(count);
    return PooledInflation{MeanOf(factors), logVariance / (rowsCount * rowsCount), static_cast<int>(count),
                           count > 1 ? squaredCorrelations / (rowsCount * (rowsCount - 1)) : 0};
}

namespace {

// A row's error at the pooled factor: its own run variance inflated by it.
// The degrees of freedom are those of the product (Satterthwaite): the
// factor's, and the row's own variance, which enters the other rows'
// factors divided out and this one multiplied in; as far as the rows move
// together, the two cancel. One row alone, or rows that move as one, give
// the row's own blocks' error on their degrees of freedom.
ErrorAndQuantile ErrorAtPooledInflation(const std::vector<double>& logs, const PooledInflation& pooled)
{
    const double runs = static_cast<double>(logs.size());
    const double rows = static_cast<double>(pooled.rows);
    const double logVariance =
        pooled.logVariance + (rows - 1) / rows * (1 - pooled.meanSquaredCorrelation) * 2 / (runs - 1);
    return Quantified({std::sqrt(pooled.factor * SampleVariance(logs) / runs), 2 / logVariance});
}

// The error of the measurement's own runs: the wider of the runs' own
// interval and the blocks'.
std::pair<ErrorAndQuantile, ErrorBasis> ErrorOfOwnRuns(const std::vector<double>& logs,
                                                       const std::optional<PooledInflation>& pooled)
{
    const ErrorAndQuantile overRuns = Quantified(StandardErrorOverBlocks(logs, 1));
    const int runs = static_cast<int>(logs.size());
    if (runs < kFewestRunsInBlocks || !(SampleVariance(logs) > 0))
        return {overRuns, ErrorBasis::kRuns};
    const std::optional<PooledInflation> own = pooled ? pooled : PoolInflation({logs});
    const ErrorAndQuantile overBlocks = ErrorAtPooledInflation(logs, *own);
    if (!Wider(overBlocks, overRuns))
        return {overRuns, ErrorBasis::kRuns};
    return {overBlocks, ErrorBasis::kBlocks};
}

// The spread of the longest earlier measurements that give one, shorter
// than runs; none where fewer than kFewestMeasurementsForSpread reach two
// runs.
std::optional<MachineSpread> SpreadOfLongest(const EarlierLogs& earlier, int runs)
{
    std::vector<int> lengths;
    for (const std::vector<double>& logs : earlier)
        lengths.push_back(std::min(static_cast<int>(logs.size()), runs));
    std::sort(lengths.rbegin(), lengths.rend());
    // The length that the fifth longest reaches; the newest twenty of that
    // length at least give the spread.
    if (static_cast<int>(lengths.size()) < kFewestMeasurementsForSpread)
        return std::nullopt;
    return SpreadOfMeasurements(earlier, lengths[kFewestMeasurementsForSpread - 1]);
}

}  // namespace

std::optional<MachineSpread> SpreadOfMeasurements(const EarlierLogs& earlier, int runs)
{
    if (runs < 2)
        return std::nullopt;
    const std::vector<const std::vector<double>*> measurements = NewestAsLong(earlier, runs).logs;
    const int k = static_cast<int>(measurements.size());
    if (k < kFewestMeasurementsForSpread)
        return std::nullopt;
    double total = 0, count = 0;
    for (const std::vector<double>* logs : measurements) {
        total += std::accumulate(logs->begin(), logs->end(), 0.0);
        count += static_cast<double>(logs->size());
    }
    const double grandMean = total / count;
    // Each measurement weighs the same, however many windows it holds.
    double squares = 0;
    for (const std::vector<double>* logs : measurements) {
        const size_t length = static_cast<size_t>(runs);
        double window = std::accumulate(logs->begin(), logs->begin() + runs, 0.0), own = 0;
        for (size_t begin = 0;; ++begin) {
            const double deviation = window / runs - grandMean;
            own += deviation * deviation;
            if (begin + length == logs->size())
                break;
            window += (*logs)[begin + length] - (*logs)[begin];
        }
        squares += own / static_cast<double>(logs->size() - length + 1);
    }
    // The grand mean holds a share runs / count of each window's runs, and
    // so sits that much nearer them: with every measurement as long as the
    // windows this is the figures' sample variance.
    const double variance = squares / k / (1 - runs / count);
    return MachineSpread{variance * runs, static_cast<double>(k - 1), k, runs, std::nullopt};
}

const char* ErrorBasisKey(ErrorBasis basis, int pooledRows)
{
    switch (basis) {
    case ErrorBasis::kRuns: break;
    case ErrorBasis::kBlocks: return pooledRows > 1 ? "pooled-blocks" : "blocks";
    case ErrorBasis::kMachineSpread: return "machine-spread";
    case ErrorBasis::kSpreadFloor: return "spread-floor";
    }
    return "runs";
}

RowError ErrorOfRow(const std::vector<double>& logs, const EarlierLogs& earlier,
                    const std::optional<PooledInflation>& pooled, StateFits* fits)
{
    const int runs = static_cast<int>(logs.size());
    const double mean = MeanOf(logs);
    const auto result = [mean](const ErrorAndQuantile& chosen, ErrorBasis basis) {
        return RowError{{mean, chosen.error.value, chosen.error.degreesOfFreedom}, basis, std::nullopt, 0};
    };
    if (const std::optional<MachineSpread> spread = SpreadOfMeasurements(earlier, runs)) {
        const StandardError overRuns = StandardErrorOverBlocks(logs, 1);
        const double fromSpread = std::sqrt(spread->runVariance / runs);
        if (overRuns.value > fromSpread)
            return result(Quantified(overRuns), ErrorBasis::kRuns);
        RowError error = result(Quantified({fromSpread, spread->degreesOfFreedom}), ErrorBasis::kMachineSpread);
        error.spread = spread;
        return error;
    }
    if (std::optional<MachineSpread> longest = SpreadOfLongest(earlier, runs))
        if (const std::optional<PersistentState> state =
                fits ? fits->Fit(earlier, longest->runs, logs) : FitPersistentState(earlier, longest->runs, logs)) {
            const ErrorAndQuantile overRuns = Quantified(StandardErrorOverBlocks(logs, 1));
            longest->runVariance = RunVarianceOfMean(*state, runs);
            longest->carriedBy = state;
            const ErrorAndQuantile carried =
                Quantified({std::sqrt(longest->runVariance / runs), state->degreesOfFreedom});
            if (!Wider(carried, overRuns))
                return result(overRuns, ErrorBasis::kRuns);
            RowError error = result(carried, ErrorBasis::kSpreadFloor);
            error.spread = longest;
            return error;
        }
    const auto [own, basis] = ErrorOfOwnRuns(logs, pooled);
    RowError error = result(own, basis);
    if (basis == ErrorBasis::kBlocks)
        error.pooledRows = pooled ? pooled->rows : 1;
    return error;
}
