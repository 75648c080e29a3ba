#pragma once

// How long the machine's states last, as the runs of earlier measurements
// and of a measurement longer than them show it: what carries the spread of
// short measurements to a longer one's length.

#include "analyse/earlier_logs.h"

#include <memory>
#include <optional>
#include <vector>

// A row's runs as a machine whose state persists: each run's log is the
// row's centre, plus the machine's state of the moment, shared by runs that
// follow each other (variance stateVariance, its correlation between runs h
// apart persistence^h), plus noise of the run's own (noiseVariance). Two
// states that each last for minutes, as this machine's cache speed does,
// decay so; so do slow stretches. With it, the spread of short measurements
// says how far longer ones scatter: the spread of n-run figures, per run,
// grows with n toward noiseVariance + stateVariance (1 + p) / (1 - p).
struct PersistentState {
    double noiseVariance = 0;
    double stateVariance = 0;
    double persistence = 0;
    double degreesOfFreedom = 0;  // the independent runs it was fitted to are worth, less one for each centre
};

// Fitted to the first runs runs (at least three) of the newest
// kMostMeasurementsForSpread earlier measurements at least that long, from
// at least kFewestMeasurementsForSpread of them, and to own, a longer
// measurement's runs so far (in run order; none for the earlier alone): the
// persistence and the two variances under which all those runs are
// likeliest, read as Gaussian about one centre that the earlier
// measurements share and one of own's, among those under which the earlier
// figures scatter at least as much as they did. Where they scatter no more
// than independent runs would, no state: noiseVariance is then the figures'
// spread per run, and a longer measurement's figure is taken to shrink as
// 1 / n from it.
std::optional<PersistentState> FitPersistentState(const EarlierLogs& earlier, int runs,
                                                  const std::vector<double>& own = {});

// The fits of a measurement's rows, kept from one summary to the next. A
// measurement to a goal summarises every test after each run against the
// same history, and a kept fit then takes only the runs it has not seen
// (about 0.4 ms a row here, where a fit afresh takes 10 ms). The precision
// loop keeps one for its measurement: the last 64 rows' fits, each 350 KB to
// 1 MB.
class StateFits {
public:
    StateFits();
    ~StateFits();
    StateFits(const StateFits&) = delete;
    StateFits& operator=(const StateFits&) = delete;

    // As FitPersistentState, the same fit to the last bit.
    std::optional<PersistentState> Fit(const EarlierLogs& earlier, int runs, const std::vector<double>& own);

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};


// The variance of the mean of runs runs, times runs, on that machine.
double RunVarianceOfMean(const PersistentState& state, int runs);

// The fewest runs, from runs on, whose mean that machine puts within
// logHalfWidth of the centre at 95 % (on its degrees of freedom).
int RunsWithinOnTheState(const PersistentState& state, int runs, double logHalfWidth);
