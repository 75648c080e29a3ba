#pragma once

// The standard error a figure's 95 % interval rests on, from the logs of
// its runs: over the runs alone, over blocks of consecutive runs, with the
// blocks' inflation pooled over every test of the measurement, at the
// spread of earlier measurements on the machine, or no narrower than that
// spread allows. Plain functions of plain numbers.

#include "analyse/earlier_logs.h"
#include "analyse/persistent_state.h"

#include <optional>
#include <utility>
#include <vector>

// Runs that follow each other share the machine's state of the moment (what
// else runs beside the program, on its CPUs and in the caches and memory
// they share), and on a shared machine that state moves over tens of
// seconds. A figure's interval is therefore drawn from the means of blocks
// of consecutive runs where they spread more than the runs do: it then
// carries the machine's slow swings as well as the noise from run to run.
// With n runs a block holds n^0.7 of them, rounded down, so that both the
// blocks and their number grow with the runs (two blocks at 9 to 29 runs,
// three from 36, four from 96, five from 210). Shorter blocks (n^0.6,
// sqrt(n)) were shorter than the slow stretches often enough that a
// measurement stopped on them missed the true ratio one time in five. Below
// kFewestRunsInBlocks each run is a block of its own, and the interval
// covers the noise from run to run only.
constexpr int kFewestRunsInBlocks = 9;
constexpr double kBlockLengthPower = 0.7;
int RunsPerBlock(int runs);

// How the logarithm of a figure varied at the two levels, from a one-way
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

// The mean of logs with a standard error and that error's degrees of freedom.
struct MeanOfLogs {
    double mean = 0;
    double standardError = 0;
    double degreesOfFreedom = 0;
};

// How far the means of blocks scatter beyond what the runs' own spread
// says, as every row of a measurement shows it together. The machine's
// state at a moment is shared by every test that runs in it, so the factor
// by which blocks inflate the variance of runs is one the rows can estimate
// together: each row's blocks give it two degrees of freedom or so at 16
// runs, five rows that move independently of each other five times that.
// Rows that move together (the machine's state dominating each) add less,
// and count as fewer (their correlation, below).
struct PooledInflation {
    double factor = 1;       // the long-run variance of a run over its run-to-run variance, the rows' mean
    double logVariance = 0;  // the variance of that factor's logarithm
    int rows = 0;
    double meanSquaredCorrelation = 0;  // of the rows' runs, over each pair of rows
};

// Of the rows' logs, each in run order from the measurement's first run (a
// row may be shorter: a test that stopped early), from every row of at
// least kFewestRunsInBlocks runs with some spread; none without such a
// row. Of one row alone, the interval it gives a row is that of the row's
// own blocks.
std::optional<PooledInflation> PoolInflation(const std::vector<std::vector<double>>& rows);

// How much earlier measurements on one machine scatter. The machine's
// state (what else runs beside the program, how fast its shared cache is
// clocked) holds for tens of seconds to minutes, and a row's figure moves
// with it: a measurement meets a share of the machine's states that the
// next one does not, and its runs, which all shared that share, cannot
// show it. Earlier measurements of the same row can: their figures against
// the errors their own runs gave them.
struct MachineSpread {
    // The variance of a measurement's mean log times its runs: how far the
    // figures of separate measurements scatter, per run.
    double runVariance = 0;
    double degreesOfFreedom = 0;  // the measurements less one
    int measurements = 0;
    int runs = 0;  // the length of the windows of each measurement's runs
    // Where runVariance is carried to a longer measurement's length: the
    // state fitted to those runs, and the longer measurement's own, that
    // carried it.
    std::optional<PersistentState> carriedBy;
};

// For a measurement of runs runs (at least two), from the earlier
// measurements of a fixed number of runs, at least as many: the variance of
// the means of every window of runs consecutive runs in each of them, about
// the mean of all their runs, on the measurements less one. Windows of
// runs runs, because the machine's states last for many runs, so that the
// figure of a longer measurement scatters less than its length alone would
// say, and that of a shorter one more. Every window rather than the first
// runs runs alone: the figures of the first runs move together from one
// length to the next, so that a stop rule reading them length by length
// stops where they happen to dip together; the windows' spread is steadier.
// The degrees of freedom stay the measurements', as a measurement's windows
// share its moments. None with fewer such measurements than
// kFewestMeasurementsForSpread.
std::optional<MachineSpread> SpreadOfMeasurements(const EarlierLogs& earlier, int runs);

// Where a figure's standard error came from.
enum class ErrorBasis {
    kRuns,          // the runs alone: too few for blocks, or they spread more than the blocks say
    kBlocks,        // blocks of consecutive runs, their inflation the row's own or pooled over its measurement's rows
    kMachineSpread, // the spread of earlier measurements as long
    kSpreadFloor,   // the spread of the longest earlier measurements, carried to this length by their state
};

// "runs", "blocks" (of one row), "pooled-blocks" (of more), "machine-spread",
// "spread-floor", as the JSON gives them.
const char* ErrorBasisKey(ErrorBasis basis, int pooledRows);

struct RowError {
    MeanOfLogs estimate;
    ErrorBasis basis = ErrorBasis::kRuns;
    std::optional<MachineSpread> spread;  // with kMachineSpread and kSpreadFloor
    int pooledRows = 0;                   // with kBlocks: the rows its inflation rests on, 1 for its own
};

// The mean of a row's logs (at least two, in run order) and the error its
// interval rests on:
// - where at least kFewestMeasurementsForSpread earlier measurements are as
//   long, their spread, or the runs' own error where that is the larger, so
//   that a measurement noisier than the machine's history keeps it;
// - else, longer than kFewestMeasurementsForSpread of them, the wider of
//   the runs' own interval and what the persistent state fitted to the
//   longest of them and to these runs gives at this length: the state model
//   reads the machine's slow swings from many measurements and from this
//   one's whole length, where this one's own blocks, few and long, would
//   hold the stop back to no gain in coverage;
// - else the wider of the runs' own interval and the blocks' (pooled where
//   the measurement's rows give a pool, the row's own where not).
// The state is fitted afresh, or kept in fits where they are given.
RowError ErrorOfRow(const std::vector<double>& logs, const EarlierLogs& earlier = {},
                    const std::optional<PooledInflation>& pooled = std::nullopt, StateFits* fits = nullptr);
