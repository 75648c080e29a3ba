#include "analyse/analysis.h"

TrialSummary SummariseTrial(const TrialResult& trial)
{
    return {trial.frames,    trial.seconds, FramesPerSecond(trial), SummariseFrameTimes(trial.frameMs),
            SteadyAfterStartup(trial.frameMs), trial.frameMs, trial.wallSeconds, trial.machine};
}

namespace {

RunSummary SummariseRun(const RunResult& run)
{
    RunSummary summary{run.run, run.order, {}};
    for (const TrialResult& trial : run.trials)
        summary.trials.push_back(SummariseTrial(trial));
    return summary;
}

SideSummary SummariseSide(const std::vector<RunSummary>& runs, size_t side)
{
    std::vector<int> counts;
    std::vector<double> frames, startups, steadyRates;
    for (const RunSummary& run : runs) {
        const TrialSummary& trial = run.trials[side];
        counts.push_back(trial.frames);
        frames.insert(frames.end(), trial.frameMs.begin(), trial.frameMs.end());
        startups.push_back(trial.steady.startupMs);
        steadyRates.push_back(trial.steady.framesPerSecond);
    }
    return {SummariseCounts(counts), SummariseFrameTimes(frames), Median(startups), Median(steadyRates)};
}

Comparison Compare(const std::vector<Side>& sides, const std::vector<RunSummary>& runs, size_t side)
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
    return {sides[side], sides.front(), SummariseRateRatios(rates), SummariseRateRatios(steadyRates),
            SummariseRatios(counts)};
}

}  // namespace

TestSummary SummariseTest(const std::vector<Side>& sides, const TestRuns& runs)
{
    TestSummary summary;
    summary.test = runs.test;
    summary.runs = static_cast<int>(runs.runs.size());
    for (const RunResult& run : runs.runs)
        summary.runSummaries.push_back(SummariseRun(run));
    for (size_t side = 0; side < sides.size(); ++side) {
        summary.sides.push_back(SummariseSide(summary.runSummaries, side));
        if (side > 0)
            summary.comparisons.push_back(Compare(sides, summary.runSummaries, side));
    }
    return summary;
}

SweepPointSummary SummarisePoint(const SweepPoint& point, size_t sideCount)
{
    SweepPointSummary summary;
    summary.sprites = point.sprites;
    std::vector<std::vector<double>> rates(sideCount);
    for (const RunResult& run : point.runs) {
        summary.runs.push_back(SummariseRun(run));
        for (size_t side = 0; side < sideCount; ++side)
            rates[side].push_back(summary.runs.back().trials[side].framesPerSecond);
    }
    for (const std::vector<double>& sideRates : rates)
        summary.framesPerSecond.push_back(Median(sideRates));
    return summary;
}

namespace {

// The points of one side, at its position in the sides.
std::vector<RatePoint> RatePoints(const SweepTestSummary& test, size_t side)
{
    std::vector<RatePoint> points;
    for (const SweepPointSummary& point : test.points)
        points.push_back({point.sprites, point.framesPerSecond[side]});
    return points;
}

SweepSummary SummariseSweep(const Sweep& sweep)
{
    SweepSummary summary{sweep.sides, {}, sweep.interrupted};
    for (const SweepRuns& runs : sweep.tests) {
        SweepTestSummary& test = summary.tests.emplace_back();
        test.test = runs.test;
        for (const SweepPoint& point : runs.points)
            test.points.push_back(SummarisePoint(point, sweep.sides.size()));
        for (size_t side = 0; side < sweep.sides.size(); ++side) {
            const std::vector<RatePoint> points = RatePoints(test, side);
            test.sides.push_back({LogLogSlope(points), SpritesAtRate(points, 60), SpritesAtRate(points, 30)});
        }
    }
    return summary;
}

}  // namespace

Analysis Analyse(const Measurement& measurement, const Sweep* sweep, const std::optional<PrecisionGoal>& goal)
{
    Analysis analysis;
    MeasurementSummary& summary = analysis.measurement;
    summary.sides = measurement.sides;
    summary.interrupted = measurement.interrupted;
    for (const TestRuns& runs : measurement.tests)
        summary.tests.push_back(SummariseTest(measurement.sides, runs));
    if (goal) {
        PrecisionSummary& precision = summary.precision.emplace();
        precision.goal = *goal;
        for (const TestSummary& test : summary.tests)
            precision.tests.push_back(PrecisionOfTest(*goal, test));
        precision.stop = StopReasonOf(precision.tests, measurement.interrupted);
        precision.wallSeconds = measurement.wallSeconds;
    }
    if (sweep)
        analysis.sweep = SummariseSweep(*sweep);
    analysis.interrupted = measurement.interrupted || (sweep && sweep->interrupted);
    return analysis;
}
