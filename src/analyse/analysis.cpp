/*
 * Reduces raw runs and sweeps to summary structs in one pass. A measurement's tests are summarised
 * first, because both the history shortage and the precision figures are read from those
 * summaries. A sweep goes point by point: each point yields one median rate per side, and the
 * slopes and the sprites held at a rate are then derived from those medians.
 */
#include "analyse/analysis.h"

SweepPointSummary SummarisePoint(const SweepPoint& point, size_t sideCount)
{
    SweepPointSummary summary;
    summary.sprites = point.sprites;
    std::vector<std::vector<double>> rates(sideCount);
    // Each run must yield at least sideCount trials, in the order of the sides, since they are
    // indexed by side without a check.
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
        // Has to follow the loop over the points, as RatePoints reads their medians back from
        // test.
        for (size_t side = 0; side < sweep.sides.size(); ++side) {
            const std::vector<RatePoint> points = RatePoints(test, side);
            test.sides.push_back({LogLogSlope(points), SpritesAtRate(points, 60), SpritesAtRate(points, 30)});
        }
    }
    return summary;
}

}  // namespace

Analysis Analyse(const Measurement& measurement, const Sweep* sweep, const std::optional<PrecisionGoal>& goal,
                 const EarlierRunsByTest& earlier)
{
    Analysis analysis;
    MeasurementSummary& summary = analysis.measurement;
    summary.sides = measurement.sides;
    summary.interrupted = measurement.interrupted;
    summary.tests = SummariseTests(measurement.sides, measurement.tests, earlier);
    if (!earlier.empty() && !goal)
        for (const TestSummary& test : summary.tests) {
            const EarlierRuns& runs = EarlierRunsOf(earlier, test.test);
            // Ratio rows go first and rates stand in where there are none; the first row alone
            // speaks for its test.
            const std::vector<EarlierLogs>& rows = runs.ratios.empty() ? runs.rates : runs.ratios;
            if (rows.empty() || test.runs < 2)
                continue;
            const int more = MeasurementsShortOfSpread(rows.front(), test.runs);
            // Keeps the largest shortage over the tests: with 5 needed and 2 long enough, more is
            // 3 and {2, 3} is stored; a later test short by 3 or fewer leaves it as it is.
            if (more > 0 && (!summary.historyShort || more > summary.historyShort->more))
                summary.historyShort = {kFewestMeasurementsForSpread - more, more};
        }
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
