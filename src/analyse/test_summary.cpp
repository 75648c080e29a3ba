/*
 * Turns the raw trials of a measurement into the figures of each test. Each trial is summarised on
 * its own first, then the rows of the tests are pooled per side, and only then is a test's summary
 * drawn, because its intervals take the pooled inflation as an input. Sides are addressed by
 * position throughout: a run's trials must stand in the order of the list of sides, with the
 * baseline first. Both public entry points for tests follow this path and differ in how many tests
 * they pool over and in whether a caller's fits are handed on.
 */
#include "analyse/test_summary.h"

#include "analyse/sweep_figures.h"

TrialSummary SummariseTrial(const TrialResult& trial)
{
    return {trial.frames,    trial.seconds, FramesPerSecond(trial), SummariseFrameTimes(trial.frameMs),
            SteadyAfterStartup(trial.frameMs), trial.frameMs, trial.wallSeconds, trial.machine};
}

const EarlierRuns& EarlierRunsOf(const EarlierRunsByTest& earlier, const TestRow& test)
{
    // The static empty entry outlives the call, so a reference can be returned for a test with no
    // history. Otherwise the reference points into the map, which must outlive its use.
    static const EarlierRuns none;
    const auto found = earlier.find(test.name);
    return found == earlier.end() ? none : found->second;
}

RunSummary SummariseRun(const RunResult& run)
{
    // The trials keep the order of run.trials, which the functions below index by side; the order
    // the sides ran in is only carried along.
    RunSummary summary{run.run, run.order, {}};
    for (const TrialResult& trial : run.trials)
        summary.trials.push_back(SummariseTrial(trial));
    return summary;
}

namespace {

// The earlier logs of a row; none where the list does not reach it.
const EarlierLogs& EarlierAt(const std::vector<EarlierLogs>& rows, size_t position)
{
    static const EarlierLogs none;
    return position < rows.size() ? rows[position] : none;
}

// The optional entry at position, none where the list does not reach it.
std::optional<PooledInflation> PooledAt(const std::vector<std::optional<PooledInflation>>& rows, size_t position)
{
    return position < rows.size() ? rows[position] : std::nullopt;
}

std::vector<double> RatesOf(const std::vector<RunSummary>& runs, size_t side)
{
    std::vector<double> rates;
    // The index is not checked, so every run must hold a trial at this position.
    for (const RunSummary& run : runs)
        rates.push_back(run.trials[side].framesPerSecond);
    return rates;
}

// Each run's (baseline, contender) rates, of the whole trials or after
// their start-up.
std::vector<std::pair<double, double>> RatePairsOf(const std::vector<RunSummary>& runs, size_t side, bool steady)
{
    std::vector<std::pair<double, double>> rates;
    for (const RunSummary& run : runs) {
        // The baseline comes from the same run as the contender, so each pair compares trials of
        // one run and the pairs stay in run order.
        const TrialSummary& baseline = run.trials.front();
        const TrialSummary& contender = run.trials[side];
        if (steady)
            rates.emplace_back(baseline.steady.framesPerSecond, contender.steady.framesPerSecond);
        else
            rates.emplace_back(baseline.framesPerSecond, contender.framesPerSecond);
    }
    return rates;
}

SideSummary SummariseSide(const std::vector<RunSummary>& runs, size_t side, const EarlierLogs& earlier,
                          const std::optional<PooledInflation>& pooled, StateFits* fits)
{
    std::vector<int> counts;
    // Frame times are pooled frame by frame, so a trial that showed 300 frames weighs three times
    // as much as one that showed 100. Start-up times and steady rates give one value per run, and
    // each run weighs the same in their medians.
    std::vector<double> frames, startups, steadyRates;
    for (const RunSummary& run : runs) {
        const TrialSummary& trial = run.trials[side];
        counts.push_back(trial.frames);
        frames.insert(frames.end(), trial.frameMs.begin(), trial.frameMs.end());
        startups.push_back(trial.steady.startupMs);
        steadyRates.push_back(trial.steady.framesPerSecond);
    }
    // The values are matched to SideSummary's fields by position alone, so a change in the order
    // of the fields must be repeated here.
    return {SummariseCounts(counts), SummariseFrameTimes(frames), LogHistogram(frames), Median(startups),
            Median(steadyRates), EstimateOfRates(RatesOf(runs, side), earlier, pooled, fits)};
}

Comparison Compare(const std::vector<Side>& sides, const std::vector<RunSummary>& runs, size_t side,
                   const EarlierLogs& earlier, const PooledRows& pooled, StateFits* fits)
{
    // Baseline first in each pair, as in RatePairsOf.
    std::vector<std::pair<int, int>> counts;
    for (const RunSummary& run : runs)
        counts.emplace_back(run.trials.front().frames, run.trials[side].frames);
    // The rates after start-up are those of the same trials, and share
    // their row's earlier runs.
    return {sides[side], sides.front(),
            SummariseRateRatios(RatePairsOf(runs, side, false), earlier, PooledAt(pooled.ratios, side), fits),
            SummariseRateRatios(RatePairsOf(runs, side, true), earlier, PooledAt(pooled.steadyRatios, side), fits),
            CountPercent(counts)};
}

// Every test's rows of each kind, pooled.
PooledRows PoolRows(size_t sideCount, const std::vector<std::vector<RunSummary>>& tests)
{
    PooledRows pooled;
    for (size_t side = 0; side < sideCount; ++side) {
        std::vector<std::vector<double>> rates, ratios, steadyRatios;
        for (const std::vector<RunSummary>& runs : tests) {
            // A test without runs contributes no row to any side's pool.
            if (runs.empty())
                continue;
            // Rows without usable logs are left out, so the rate and ratio lists may differ in
            // length and do not line up test by test. Only the pooled results are addressed by
            // position.
            if (const auto logs = LogsOfRates(RatesOf(runs, side)))
                rates.push_back(*logs);
            // The first side is the baseline itself and has no ratio; its two ratio lists stay
            // empty.
            if (side == 0)
                continue;
            if (const auto logs = LogRatiosForInterval(RatePairsOf(runs, side, false)))
                ratios.push_back(*logs);
            if (const auto logs = LogRatiosForInterval(RatePairsOf(runs, side, true)))
                steadyRatios.push_back(*logs);
        }
        // One entry is added to each of the three lists for every side, even where nothing was
        // gathered, so that an index into them is the side's position.
        pooled.rates.push_back(PoolInflation(rates));
        pooled.ratios.push_back(PoolInflation(ratios));
        pooled.steadyRatios.push_back(PoolInflation(steadyRatios));
    }
    return pooled;
}

TestSummary SummariseTestOfRuns(const std::vector<Side>& sides, const TestRow& test, std::vector<RunSummary> runs,
                                const EarlierRuns& earlier, const PooledRows& pooled, StateFits* fits)
{
    TestSummary summary;
    summary.test = test;
    // Counted before the move on the next line, after which runs must no longer be read.
    summary.runs = static_cast<int>(runs.size());
    summary.runSummaries = std::move(runs);
    // Gathered per CPU over the trials of every side, since the probe times describe the machine
    // and not a side.
    std::map<int, std::vector<double>> probes;
    for (const RunSummary& run : summary.runSummaries)
        for (const TrialSummary& trial : run.trials)
            for (const CpuProbe& probe : trial.machine.probes)
                probes[probe.cpu].push_back(probe.blitMs);
    // To the microsecond, as a results file keeps it: the change since an
    // earlier measurement then applies its tolerance to the same figures
    // whether it is taken now or read back from the two files.
    for (auto& [cpu, times] : probes)
        summary.blitProbeMs[cpu] = ToMicroseconds(Median(std::move(times)));
    for (size_t side = 0; side < sides.size(); ++side) {
        summary.sides.push_back(
            SummariseSide(summary.runSummaries, side, EarlierAt(earlier.rates, side), PooledAt(pooled.rates, side), fits));
        // The earlier ratios begin with the second side and the pooled ones keep an entry for the
        // first, hence the two ways of indexing: side 2 reads earlier.ratios[1] here, and
        // pooled.ratios[2] within Compare.
        if (side > 0)
            summary.comparisons.push_back(
                Compare(sides, summary.runSummaries, side, EarlierAt(earlier.ratios, side - 1), pooled, fits));
    }
    return summary;
}

std::vector<RunSummary> RunSummariesOf(const TestRuns& runs)
{
    std::vector<RunSummary> summaries;
    for (const RunResult& run : runs.runs)
        summaries.push_back(SummariseRun(run));
    return summaries;
}

}  // namespace

TestSummary SummariseTest(const std::vector<Side>& sides, const TestRuns& runs, const EarlierRuns& earlier)
{
    std::vector<RunSummary> summaries = RunSummariesOf(runs);
    // The braces copy the summaries into a list of one test, so they are still whole when the next
    // line moves them.
    const PooledRows pooled = PoolRows(sides.size(), {summaries});
    return SummariseTestOfRuns(sides, runs.test, std::move(summaries), earlier, pooled, nullptr);
}

std::vector<TestSummary> SummariseTests(const std::vector<Side>& sides, const std::vector<TestRuns>& tests,
                                        const EarlierRunsByTest& earlier, StateFits* fits)
{
    std::vector<std::vector<RunSummary>> runs;
    for (const TestRuns& test : tests)
        runs.push_back(RunSummariesOf(test));
    // Pooling reads every test's runs, so it must come after all of them are summarised and before
    // the loop below moves them out one by one.
    const PooledRows pooled = PoolRows(sides.size(), runs);
    std::vector<TestSummary> summaries;
    // runs was filled in the order of tests, so one position serves both. The same fits pointer,
    // possibly null, goes to each test in turn.
    for (size_t position = 0; position < tests.size(); ++position)
        summaries.push_back(SummariseTestOfRuns(sides, tests[position].test, std::move(runs[position]),
                                                  EarlierRunsOf(earlier, tests[position].test), pooled, fits));
    return summaries;
}
