#include "analyse/persistent_state.h"

#include "analyse/sample.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace {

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

// What the filter weighs one run by: the inverse of the run's variance, the
// share of the surprise it gives the state, and the log of the variance.
// They follow from the shape and the run's place alone, not from the runs,
// so every measurement of a shape meets the same ones.
struct FilterStep {
    double weight = 0, gain = 0, logVariance = 0;
};

// The filter's steps under one shape, from a measurement's first run on;
// none once a run's variance is 0, which foretells it exactly. The state's
// error settles, for most shapes within some tens of runs, to a value that
// maps to itself: every step from there on is the same one.
class FilterSteps {
public:
    FilterSteps(double persistence, double noiseShare)
        : persistence_(persistence), noiseShare_(noiseShare), stateError_(1 - noiseShare)
    {
    }

    std::optional<FilterStep> Next()
    {
        if (settled_)
            return settled_;
        const double p = persistence_, variance = stateError_ + noiseShare_;
        if (!(variance > 0))
            return std::nullopt;
        const FilterStep step{1 / variance, stateError_ / variance, std::log(variance)};
        const double nextError = p * p * stateError_ * (1 - step.gain) + (1 - p * p) * (1 - noiseShare_);
        if (nextError == stateError_)
            settled_ = step;
        stateError_ = nextError;
        return step;
    }

private:
    double persistence_, noiseShare_, stateError_;
    std::optional<FilterStep> settled_;
};

// One measurement's runs, one at a time as they come.
class RunFilter {
public:
    explicit RunFilter(double persistence) : persistence_(persistence) {}

    void Take(double run, const std::optional<FilterStep>& step)
    {
        if (!step) {
            filtered_.foretoldExactly = true;
            return;
        }
        const double p = persistence_;
        const double surprise = run - foretold_, one = 1 - foretoldOne_;
        filtered_.squares += surprise * surprise * step->weight;
        filtered_.withOnes += surprise * one * step->weight;
        filtered_.onesSquares += one * one * step->weight;
        filtered_.logDeterminant += step->logVariance;
        filtered_.values += 1;
        foretold_ = p * (foretold_ + step->gain * surprise);
        foretoldOne_ = p * (foretoldOne_ + step->gain * one);
    }

    const FilteredRuns& Filtered() const { return filtered_; }

private:
    double persistence_;
    double foretold_ = 0, foretoldOne_ = 0;
    FilteredRuns filtered_;
};

// The earlier measurements' first length runs, about the centre they share:
// the steps are worked out once, for all of them.
FilteredRuns FilterMeasurements(const std::vector<const std::vector<double>*>& logs, size_t length,
                                double persistence, double noiseShare)
{
    std::vector<std::optional<FilterStep>> steps;
    FilterSteps next(persistence, noiseShare);
    for (size_t t = 0; t < length; ++t)
        steps.push_back(next.Next());
    FilteredRuns filtered;
    for (const std::vector<double>* runs : logs) {
        RunFilter filter(persistence);
        for (size_t t = 0; t < length; ++t)
            filter.Take((*runs)[t], steps[t]);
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
constexpr int kFinerPerCoarse = 10;
constexpr int kFinerShareSteps = static_cast<int>(1 / kShapeStep + 0.5) * kFinerPerCoarse;  // to a share of 1
constexpr int kFinerSteps = 9;  // each way, of a tenth of kShapeStep

double PersistenceAt(double exponent)
{
    return exponent > kLongestPersistenceExponent ? 1 : 1 - std::pow(10, -exponent);
}

// One shape, with what the earlier runs and the measurement's own runs
// taken so far make of it. The own runs have a centre of their own: a new
// build may have moved it. Its place on the finer grid, in steps of a tenth
// of kShapeStep, names it.
struct Shape {
    int exponentStep = 0, shareStep = 0;
    double exponent = 0, noiseShare = 0;
    double leastScale = 0;
    FilteredRuns earlier;
    FilterSteps ownSteps{0, 0};
    RunFilter own{0};
    size_t ownTaken = 0;
    ShapeLikelihood likelihood;
};

// The fit of one row: the earlier measurements it was fitted to, the own
// runs taken so far, and each shape tried with them. A measurement to a
// goal is fitted again after each run, and each shape then takes the new
// runs alone rather than all of them again. The finer grid follows the
// coarse grid's likeliest, which often moves back to where it was: each
// finer shape made is kept, and takes the runs it missed when it is about
// the likeliest again.
struct RowFit {
    std::vector<double> earlierRuns;  // each fitted measurement's, one after another
    size_t measurements = 0;
    std::vector<double> ownRuns;
    std::vector<Shape> coarse;
    std::map<std::pair<int, int>, Shape> finerMade;
    std::optional<size_t> finerCentre;  // the coarse shape the finer grid is about
    std::vector<Shape*> finer;          // in finerMade
    double figureVariance = 0;
    std::optional<PersistentState> independent;  // where the figures scatter as independent runs would
};

Shape ShapeOf(const MeasurementsAsLong& fitted, int runs, double figureVariance, int exponentStep, int shareStep,
              double exponent, double noiseShare)
{
    // The state is never one under which the figures would scatter less than
    // they did: a longer measurement's figure scatters, per run, at least as
    // much as theirs. Left free, the likeliest state, whose measurements'
    // runs outnumber their figures, can put it lower.
    const double p = PersistenceAt(exponent);
    Shape shape;
    shape.exponentStep = exponentStep;
    shape.shareStep = shareStep;
    shape.exponent = exponent;
    shape.noiseShare = noiseShare;
    shape.leastScale = runs * figureVariance / (noiseShare + (1 - noiseShare) * PersistenceFactor(p, runs));
    shape.earlier = FilterMeasurements(fitted.logs, static_cast<size_t>(runs), p, noiseShare);
    shape.ownSteps = FilterSteps(p, noiseShare);
    shape.own = RunFilter(p);
    shape.likelihood = LikelihoodOf(shape.earlier, shape.own.Filtered(), shape.leastScale);
    return shape;
}

// The own runs the shape has not taken yet.
void CatchUp(Shape& shape, const std::vector<double>& ownRuns)
{
    if (shape.ownTaken == ownRuns.size())
        return;
    for (; shape.ownTaken < ownRuns.size(); ++shape.ownTaken)
        shape.own.Take(ownRuns[shape.ownTaken], shape.ownSteps.Next());
    shape.likelihood = LikelihoodOf(shape.earlier, shape.own.Filtered(), shape.leastScale);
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
            fit.coarse.push_back(ShapeOf(fitted, runs, fit.figureVariance, u * kFinerPerCoarse,
                                         share * kFinerPerCoarse, u * kShapeStep, share * kShapeStep));
    return fit;
}

// The finer grid about the coarse shape at centre: each shape on it made
// where it was not before. A measurement's likeliest visits about three
// grids' worth of finer shapes on the way to its goal; past five, those kept
// are let go, which keeps a fit under 1 MB.
constexpr size_t kFinerShapesKept = 5 * (2 * kFinerSteps + 1) * (2 * kFinerSteps + 1);

void MakeFinerAbout(RowFit& fit, const MeasurementsAsLong& fitted, int runs, size_t centre)
{
    const Shape& coarse = fit.coarse[centre];
    fit.finerCentre = centre;
    fit.finer.clear();
    if (fit.finerMade.size() > kFinerShapesKept)
        fit.finerMade.clear();
    const double step = kShapeStep / kFinerPerCoarse;
    for (int u = -kFinerSteps; u <= kFinerSteps; ++u)
        for (int share = -kFinerSteps; share <= kFinerSteps; ++share) {
            const int exponentStep = coarse.exponentStep + u, shareStep = coarse.shareStep + share;
            if ((u == 0 && share == 0) || exponentStep < 0 || shareStep < 0 || shareStep > kFinerShareSteps)
                continue;
            auto made = fit.finerMade.find({exponentStep, shareStep});
            if (made == fit.finerMade.end())
                made = fit.finerMade
                           .emplace(std::make_pair(exponentStep, shareStep),
                                    ShapeOf(fitted, runs, fit.figureVariance, exponentStep, shareStep,
                                            coarse.exponent + u * step, coarse.noiseShare + share * step))
                           .first;
            fit.finer.push_back(&made->second);
        }
}

// Takes the own runs the fit has not yet taken, and finds the likeliest
// shape again: on the coarse grid, then on the finer one about it (gathered
// again, from the finer shapes kept, where the coarse grid's likeliest
// moved).
PersistentState Refit(RowFit& fit, const MeasurementsAsLong& fitted, int runs, const std::vector<double>& own)
{
    if (fit.independent)
        return *fit.independent;
    fit.ownRuns.insert(fit.ownRuns.end(), own.begin() + static_cast<std::ptrdiff_t>(fit.ownRuns.size()), own.end());
    size_t likeliestCoarse = 0;
    for (size_t s = 0; s < fit.coarse.size(); ++s) {
        CatchUp(fit.coarse[s], fit.ownRuns);
        if (fit.coarse[s].likelihood.deviance < fit.coarse[likeliestCoarse].likelihood.deviance)
            likeliestCoarse = s;
    }
    if (fit.finerCentre != likeliestCoarse)
        MakeFinerAbout(fit, fitted, runs, likeliestCoarse);
    const Shape* likeliest = &fit.coarse[likeliestCoarse];
    for (Shape* shape : fit.finer) {
        CatchUp(*shape, fit.ownRuns);
        if (shape->likelihood.deviance < likeliest->likelihood.deviance)
            likeliest = shape;
    }
    const Shape& best = *likeliest;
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

// The rows whose fits a store keeps: five tests of four sides have 50 (each
// side's rates, each contender's ratios over whole trials and after
// start-up).
constexpr size_t kRowFitsKept = 64;

bool StartsWith(const std::vector<double>& runs, const std::vector<double>& start)
{
    return runs.size() >= start.size() && std::equal(start.begin(), start.end(), runs.begin());
}

}  // namespace

struct StateFits::Kept {
    std::deque<RowFit> recent;  // the newest first
};

StateFits::StateFits() : kept_(std::make_unique<Kept>()) {}

StateFits::~StateFits() = default;

std::optional<PersistentState> StateFits::Fit(const EarlierLogs& earlier, int runs, const std::vector<double>& own)
{
    if (runs < 3)
        return std::nullopt;
    const MeasurementsAsLong fitted = NewestAsLong(earlier, runs);
    if (static_cast<int>(fitted.logs.size()) < kFewestMeasurementsForSpread)
        return std::nullopt;
    std::vector<double> earlierRuns;
    for (const std::vector<double>* logs : fitted.logs)
        earlierRuns.insert(earlierRuns.end(), logs->begin(), logs->begin() + runs);
    std::deque<RowFit>& recent = kept_->recent;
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

std::optional<PersistentState> FitPersistentState(const EarlierLogs& earlier, int runs,
                                                  const std::vector<double>& own)
{
    return StateFits().Fit(earlier, runs, own);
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
