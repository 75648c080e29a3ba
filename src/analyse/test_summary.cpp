#include "analyse/test_summary.h"

#include "analyse/sweep_figures.h"

TrialSummary SummariseTrial(const TrialResult& trial)
{
    return {trial.frames,    trial.seconds, FramesPerSecond(trial), SummariseFrameTimes(trial.frameMs),
            SteadyAfterStartup(trial.frameMs), trial.frameMs, trial.wallSeconds, trial.machine};
}

const EarlierRuns& EarlierRunsOf(const EarlierRunsByTest& earlier, int test)
{
    static const EarlierRuns none;
    const auto found = earlier.find(test);
    return found == earlier.end() ? none : found->second;
}

RunSummary SummariseRun(const RunResult& run)
{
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

SideSummary SummariseSide(const std::vector<RunSummary>& runs, size_t side, const EarlierLogs& earlier)
{
    std::vector<int> counts;
    std::vector<double> frames, startups, steadyRates, rates;
    for (const RunSummary& run : runs) {
        const TrialSummary& trial = run.trials[side];
        counts.push_back(trial.frames);
        rates.push_back(trial.framesPerSecond);
        frames.insert(frames.end(), trial.frameMs.begin(), trial.frameMs.end());
        startups.push_back(trial.steady.startupMs);
        steadyRates.push_back(trial.steady.framesPerSecond);
    }
    return {SummariseCounts(counts), SummariseFrameTimes(frames), LogHistogram(frames), Median(startups),
            Median(steadyRates), EstimateOfRates(rates, earlier)};
}

Comparison Compare(const std::vector<Side>& sides, const std::vector<RunSummary>& runs, size_t side,
                   const EarlierLogs& earlier)
{
    std::vector<std::pair<int, int>> counts;
    std::vector<std::pair<double, double>> rates, steadyRates;
    for (const RunSummary& run : runs) {
        const TrialSummary& baseline = run.trials.front();
        const TrialSummary& contender = run.trials[side];
        counts.emplace_back(baseline.frames, contender.frames);
        rates.emplace_back(baseline.framesPerSecond, contender.framesPerSecond);
        steadyRates.emplace_back(baseline.steady.framesPerSecond, contender.steady.framesPerSecond);
    }
    // The rates after start-up are those of the same trials, and share
    // their row's earlier runs.
    return {sides[side], sides.front(), SummariseRateRatios(rates, earlier), SummariseRateRatios(steadyRates, earlier),
            SummariseRatios(counts)};
}

}  // namespace

TestSummary SummariseTest(const std::vector<Side>& sides, const TestRuns& runs, const EarlierRuns& earlier)
{
    TestSummary summary;
    summary.test = runs.test;
    summary.runs = static_cast<int>(runs.runs.size());
    for (const RunResult& run : runs.runs)
        summary.runSummaries.push_back(SummariseRun(run));
    std::map<int, std::vector<double>> probes;
    for (const RunSummary& run : summary.runSummaries)
        for (const TrialSummary& trial : run.trials)
            for (const CpuProbe& probe : trial.machine.probes)
                probes[probe.cpu].push_back(probe.blitMs);
    for (auto& [cpu, times] : probes)
        summary.blitProbeMs[cpu] = Median(std::move(times));
    for (size_t side = 0; side < sides.size(); ++side) {
        summary.sides.push_back(SummariseSide(summary.runSummaries, side, EarlierAt(earlier.rates, side)));
        if (side > 0)
            summary.comparisons.push_back(
                Compare(sides, summary.runSummaries, side, EarlierAt(earlier.ratios, side - 1)));
    }
    return summary;
}
