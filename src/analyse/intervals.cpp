#include "analyse/intervals.h"

#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <numeric>

double StudentQuantile95(double degreesOfFreedom)
{
    // Asked for again at the same degrees of freedom each time a measurement
    // to a goal summarises its tests, and costly where they are fractional.
    constexpr size_t kQuantilesKept = 4096;
    thread_local std::map<double, double> known;
    if (const auto found = known.find(degreesOfFreedom); found != known.end())
        return found->second;
    if (known.size() >= kQuantilesKept)
        known.clear();
    const boost::math::students_t t(degreesOfFreedom);
    return known[degreesOfFreedom] = boost::math::quantile(boost::math::complement(t, 0.025));
}

int RunsPerBlock(int runs)
{
    if (runs < kFewestRunsInBlocks)
        return 1;
    return static_cast<int>(std::floor(std::pow(static_cast<double>(runs), kBlockLengthPower)));
}

namespace {

double MeanOf(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double SampleVariance(const std::vector<double>& values)
{
    const double mean = MeanOf(values);
    double squares = 0;
    for (const double value : values)
        squares += (value - mean) * (value - mean);
    return squares / static_cast<double>(values.size() - 1);
}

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

ErrorAndQuantile ErrorAtTheWiderInterval(const std::vector<double>& logs, int runsPerBlock)
{
    ErrorAndQuantile chosen = Quantified(StandardErrorOverBlocks(logs, 1));
    if (runsPerBlock > 1)
        if (const ErrorAndQuantile overBlocks = Quantified(StandardErrorOverBlocks(logs, runsPerBlock));
            Wider(overBlocks, chosen))
            chosen = overBlocks;
    return chosen;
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
    return {overBlocks, own->rows > 1 ? ErrorBasis::kPooledBlocks : ErrorBasis::kBlocks};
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

// 1 + 2 sum over 0 < h < n of (1 - h / n) p^h: how many runs' worth of one
// run's state variance the mean of n runs keeps, times n; n itself for a
// state that never changes.
double PersistenceFactor(double persistence, int runs)
{
    const double n = static_cast<double>(runs), p = persistence;
    if (p <= 0)
        return 1;
    if (p >= 1)
        return n;
    return (1 + p) / (1 - p) - 2 * p * (1 - std::pow(p, n)) / (n * (1 - p) * (1 - p));
}

// The newest kMostMeasurementsForSpread earlier measurements that hold at
// least runs runs, with each one's figure over its first runs runs.
struct MeasurementsAsLong {
    std::vector<const std::vector<double>*> logs;
    std::vector<double> figures;
};

MeasurementsAsLong NewestAsLong(const EarlierLogs& earlier, int runs)
{
    MeasurementsAsLong found;
    for (const std::vector<double>& logs : earlier) {
        if (static_cast<int>(logs.size()) < runs)
            continue;
        found.logs.push_back(&logs);
        found.figures.push_back(std::accumulate(logs.begin(), logs.begin() + runs, 0.0) / runs);
        if (static_cast<int>(found.logs.size()) == kMostMeasurementsForSpread)
            break;
    }
    return found;
}

// What a Kalman filter of the one state, at scale 1, makes of runs under one
// shape of it (its persistence, and the share of a run's variance that is
// noise of its own): the squares of what each run brings that the runs
// before it did not foretell, and the share of that a row of ones (the
// centre) explains, each weighed by the inverse of its variance, and the log
// determinant of the runs' variance. Summed over measurements that share one
// centre.
struct FilteredRuns {
    double squares = 0;
    double withOnes = 0;
    double onesSquares = 0;
    double logDeterminant = 0;
    double values = 0;
    bool foretoldExactly = false;  // some run's variance was 0: the shape cannot be

    FilteredRuns& operator+=(const FilteredRuns& other)
    {
        squares += other.squares;
        withOnes += other.withOnes;
        onesSquares += other.onesSquares;
        logDeterminant += other.logDeterminant;
        values += other.values;
        foretoldExactly = foretoldExactly || other.foretoldExactly;
        return *this;
    }

    // The squares the shared centre leaves unexplained.
    double Unexplained() const { return values > 0 ? squares - withOnes * withOnes / onesSquares : 0; }
};

// One measurement's runs, one at a time as they come.
class RunFilter {
public:
    RunFilter(double persistence, double noiseShare)
        : persistence_(persistence), noiseShare_(noiseShare), stateError_(1 - noiseShare)
    {
    }

    void Take(double run)
    {
        const double p = persistence_, variance = stateError_ + noiseShare_;
        if (!(variance > 0)) {
            filtered_.foretoldExactly = true;
            return;
        }
        const double weight = 1 / variance, gain = stateError_ / variance;
        const double surprise = run - foretold_, one = 1 - foretoldOne_;
        filtered_.squares += surprise * surprise * weight;
        filtered_.withOnes += surprise * one * weight;
        filtered_.onesSquares += one * one * weight;
        filtered_.logDeterminant += std::log(variance);
        filtered_.values += 1;
        foretold_ = p * (foretold_ + gain * surprise);
        foretoldOne_ = p * (foretoldOne_ + gain * one);
        stateError_ = p * p * stateError_ * (1 - gain) + (1 - p * p) * (1 - noiseShare_);
    }

    const FilteredRuns& Filtered() const { return filtered_; }

private:
    double persistence_, noiseShare_;
    double stateError_, foretold_ = 0, foretoldOne_ = 0;
    FilteredRuns filtered_;
};

// The earlier measurements' first length runs, about the centre they share.
FilteredRuns FilterMeasurements(const std::vector<const std::vector<double>*>& logs, size_t length,
                                double persistence, double noiseShare)
{
    FilteredRuns filtered;
    for (const std::vector<double>* runs : logs) {
        RunFilter filter(persistence, noiseShare);
        for (size_t t = 0; t < length; ++t)
            filter.Take((*runs)[t]);
        filtered += filter.Filtered();
    }
    return filtered;
}

// How likely the earlier measurements' runs and the measurement's own are
// under one shape, with each group's centre and the variance's scale at
// their most likely, the scale no less than leastScale (above 0): -2 log of
// the likelihood, less what every shape shares; infinite for a shape under
// which some run would be foretold exactly.
struct ShapeLikelihood {
    double deviance = std::numeric_limits<double>::infinity();
    double scale = 0;
};

ShapeLikelihood LikelihoodOf(const FilteredRuns& earlier, const FilteredRuns& own, double leastScale)
{
    if (earlier.foretoldExactly || own.foretoldExactly)
        return {};
    const double unexplained = earlier.Unexplained() + own.Unexplained();
    const double values = earlier.values + own.values;
    const double scale = std::max(unexplained / values, leastScale);
    return {values * std::log(scale) + unexplained / scale + earlier.logDeterminant + own.logDeterminant, scale};
}

// The shapes tried: persistences 1 - 10^-u for u in steps of kShapeStep up
// to kLongestPersistenceExponent, then 1 (a state that holds through every
// measurement, and moves only between them), each with noise shares in
// steps of kShapeStep; then a grid ten times finer about the likeliest. A
// grid, since the likelihood has more than one peak where the states
// outlast the runs; in u, since what a persistence near 1 says of longer
// measurements turns on how near.
constexpr double kShapeStep = 0.05;
constexpr double kLongestPersistenceExponent = 3.5;
constexpr int kFinerSteps = 9;  // each way, of a tenth of kShapeStep

double PersistenceAt(double exponent)
{
    return exponent > kLongestPersistenceExponent ? 1 : 1 - std::pow(10, -exponent);
}

// One shape, with what the earlier runs and the measurement's own runs
// taken so far make of it. The own runs have a centre of their own: a new
// build may have moved it.
struct Shape {
    double exponent = 0, noiseShare = 0;
    double leastScale = 0;
    FilteredRuns earlier;
    RunFilter own{0, 0};
    ShapeLikelihood likelihood;
};

// The fit of one row: the earlier measurements it was fitted to, the own
// runs taken so far, and each shape tried with them. A measurement to a
// goal is fitted again after each run, and each shape then takes the new
// run alone rather than all of them again.
struct RowFit {
    std::vector<double> earlierRuns;  // each fitted measurement's, one after another
    size_t measurements = 0;
    std::vector<double> ownRuns;
    std::vector<Shape> coarse, finer;
    double figureVariance = 0;
    std::optional<PersistentState> independent;  // where the figures scatter as independent runs would
};

Shape ShapeOf(const MeasurementsAsLong& fitted, int runs, double figureVariance, double exponent,
              double noiseShare)
{
    // The state is never one under which the figures would scatter less than
    // they did: a longer measurement's figure scatters, per run, at least as
    // much as theirs. Left free, the likeliest state, whose measurements'
    // runs outnumber their figures, can put it lower.
    const double p = PersistenceAt(exponent);
    Shape shape;
    shape.exponent = exponent;
    shape.noiseShare = noiseShare;
    shape.leastScale = runs * figureVariance / (noiseShare + (1 - noiseShare) * PersistenceFactor(p, runs));
    shape.earlier = FilterMeasurements(fitted.logs, static_cast<size_t>(runs), p, noiseShare);
    shape.own = RunFilter(p, noiseShare);
    shape.likelihood = LikelihoodOf(shape.earlier, shape.own.Filtered(), shape.leastScale);
    return shape;
}

void TakeRun(Shape& shape, double run)
{
    shape.own.Take(run);
    shape.likelihood = LikelihoodOf(shape.earlier, shape.own.Filtered(), shape.leastScale);
}

const Shape& Likeliest(const std::vector<Shape>& shapes, const Shape* best)
{
    for (const Shape& shape : shapes)
        if (!best || shape.likelihood.deviance < best->likelihood.deviance)
            best = &shape;
    return *best;
}

RowFit StartFit(const MeasurementsAsLong& fitted, int runs, std::vector<double> earlierRuns)
{
    RowFit fit;
    fit.measurements = fitted.logs.size();
    fit.earlierRuns = std::move(earlierRuns);
    const size_t length = static_cast<size_t>(runs);
    double squaresAboutFigures = 0;
    for (size_t m = 0; m < fitted.logs.size(); ++m)
        for (size_t t = 0; t < length; ++t) {
            const double miss = (*fitted.logs[m])[t] - fitted.figures[m];
            squaresAboutFigures += miss * miss;
        }
    const double measurements = static_cast<double>(fitted.logs.size()), n = static_cast<double>(runs);
    // A run's variance is what its measurement's figure misses of it plus how
    // far the figures themselves scatter.
    fit.figureVariance = SampleVariance(fitted.figures);
    const double runVariance = squaresAboutFigures / (measurements * n) + fit.figureVariance;
    if (!(n * fit.figureVariance > runVariance)) {
        fit.independent = PersistentState{n * fit.figureVariance, 0, 0, measurements * (n - 1)};
        return fit;
    }
    const int steps = static_cast<int>(std::lround(1 / kShapeStep));
    const int exponents = static_cast<int>(std::lround(kLongestPersistenceExponent / kShapeStep)) + 1;
    for (int u = 0; u <= exponents; ++u)
        for (int share = 0; share <= steps; ++share)
            fit.coarse.push_back(ShapeOf(fitted, runs, fit.figureVariance, u * kShapeStep, share * kShapeStep));
    return fit;
}

// Takes the own runs the fit has not yet taken, and finds the likeliest
// shape again: on the coarse grid, then on the finer one about it (made
// anew where the coarse grid's likeliest moved).
PersistentState Refit(RowFit& fit, const MeasurementsAsLong& fitted, int runs, const std::vector<double>& own)
{
    if (fit.independent)
        return *fit.independent;
    for (size_t taken = fit.ownRuns.size(); taken < own.size(); ++taken) {
        for (Shape& shape : fit.coarse)
            TakeRun(shape, own[taken]);
        for (Shape& shape : fit.finer)
            TakeRun(shape, own[taken]);
        fit.ownRuns.push_back(own[taken]);
    }
    const Shape& coarse = Likeliest(fit.coarse, nullptr);
    const Shape* centre = fit.finer.empty() ? nullptr : &fit.finer.front();
    if (!centre || centre->exponent != coarse.exponent || centre->noiseShare != coarse.noiseShare) {
        fit.finer.clear();
        const double step = kShapeStep / 10;
        for (int u = -kFinerSteps; u <= kFinerSteps; ++u)
            for (int share = -kFinerSteps; share <= kFinerSteps; ++share) {
                const double exponent = coarse.exponent + u * step, noiseShare = coarse.noiseShare + share * step;
                if (exponent < 0 || noiseShare < 0 || noiseShare > 1)
                    continue;
                Shape shape = ShapeOf(fitted, runs, fit.figureVariance, exponent, noiseShare);
                for (const double run : fit.ownRuns)
                    TakeRun(shape, run);
                // Its centre first: it tells which coarse shape the finer
                // grid was made about.
                if (u == 0 && share == 0)
                    fit.finer.insert(fit.finer.begin(), std::move(shape));
                else
                    fit.finer.push_back(std::move(shape));
            }
    }
    const Shape& best = Likeliest(fit.finer, &coarse);
    // Some shape is always likely: with noise alone no run is foretold.
    const double scale = best.likelihood.scale;
    PersistentState state{scale * best.noiseShare, scale * (1 - best.noiseShare), PersistenceAt(best.exponent), 0};
    // Runs that share a state are worth fewer independent ones: as many as
    // give their mean its variance. The own runs, with a centre of their
    // own, add theirs less one.
    const auto worth = [&state](int n) {
        return n * (state.noiseVariance + state.stateVariance) / RunVarianceOfMean(state, n);
    };
    state.degreesOfFreedom = static_cast<double>(fit.measurements) * worth(runs) - 1;
    if (!own.empty())
        state.degreesOfFreedom += worth(static_cast<int>(own.size())) - 1;
    return state;
}

// The rows fitted last. A measurement to a goal summarises every test after
// each run, against the same history each time: five tests of four sides
// have 50 rows (each side's rates, each contender's ratios over whole trials
// and after start-up), each fit about 330 KB.
constexpr size_t kRowFitsKept = 64;

bool StartsWith(const std::vector<double>& runs, const std::vector<double>& start)
{
    return runs.size() >= start.size() && std::equal(start.begin(), start.end(), runs.begin());
}

}  // namespace

std::optional<PersistentState> FitPersistentState(const EarlierLogs& earlier, int runs,
                                                  const std::vector<double>& own)
{
    if (runs < 3)
        return std::nullopt;
    const MeasurementsAsLong fitted = NewestAsLong(earlier, runs);
    if (static_cast<int>(fitted.logs.size()) < kFewestMeasurementsForSpread)
        return std::nullopt;
    std::vector<double> earlierRuns;
    for (const std::vector<double>* logs : fitted.logs)
        earlierRuns.insert(earlierRuns.end(), logs->begin(), logs->begin() + runs);
    thread_local std::deque<RowFit> recent;
    auto same = std::find_if(recent.begin(), recent.end(), [&](const RowFit& fit) {
        return fit.measurements == fitted.logs.size() && fit.earlierRuns == earlierRuns &&
               StartsWith(own, fit.ownRuns);
    });
    if (same == recent.end()) {
        if (recent.size() == kRowFitsKept)
            recent.pop_back();
        recent.push_front(StartFit(fitted, runs, std::move(earlierRuns)));
    } else if (same != recent.begin()) {
        RowFit moved = std::move(*same);
        recent.erase(same);
        recent.push_front(std::move(moved));
    }
    return Refit(recent.front(), fitted, runs, own);
}

double RunVarianceOfMean(const PersistentState& state, int runs)
{
    return state.noiseVariance + state.stateVariance * PersistenceFactor(state.persistence, runs);
}

int RunsWithinOnTheState(const PersistentState& state, int runs, double logHalfWidth)
{
    const double quantile = StudentQuantile95(state.degreesOfFreedom);
    const auto within = [&](int n) {
        return quantile * std::sqrt(RunVarianceOfMean(state, n) / n) <= logHalfWidth;
    };
    // The mean's variance falls with the runs: double to a length that is
    // within, then halve the gap down to the first.
    constexpr int kMostRuns = 1 << 30;
    int low = std::max(runs, 1), high = low;
    while (!within(high)) {
        if (high >= kMostRuns / 2)
            return kMostRuns;
        low = high + 1;
        high *= 2;
    }
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (within(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return high;
}

std::optional<MachineSpread> SpreadOfMeasurements(const EarlierLogs& earlier, int runs)
{
    if (runs < 2)
        return std::nullopt;
    const std::vector<double> figures = NewestAsLong(earlier, runs).figures;
    const int k = static_cast<int>(figures.size());
    if (k < kFewestMeasurementsForSpread)
        return std::nullopt;
    return MachineSpread{SampleVariance(figures) * runs, static_cast<double>(k - 1), k, runs, std::nullopt};
}

int MeasurementsShortOfSpread(const EarlierLogs& earlier, int runs)
{
    const auto asLong = std::count_if(earlier.begin(), earlier.end(), [runs](const std::vector<double>& logs) {
        return static_cast<int>(logs.size()) >= runs;
    });
    return std::max(0, kFewestMeasurementsForSpread - static_cast<int>(asLong));
}

const char* ErrorBasisKey(ErrorBasis basis)
{
    switch (basis) {
    case ErrorBasis::kRuns: break;
    case ErrorBasis::kBlocks: return "blocks";
    case ErrorBasis::kPooledBlocks: return "pooled-blocks";
    case ErrorBasis::kMachineSpread: return "machine-spread";
    case ErrorBasis::kSpreadFloor: return "spread-floor";
    }
    return "runs";
}

RowError ErrorOfRow(const std::vector<double>& logs, const EarlierLogs& earlier,
                    const std::optional<PooledInflation>& pooled)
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
        if (const std::optional<PersistentState> state = FitPersistentState(earlier, longest->runs, logs)) {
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
    if (basis == ErrorBasis::kPooledBlocks)
        error.pooledRows = pooled->rows;
    return error;
}
