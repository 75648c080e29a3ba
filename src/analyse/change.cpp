/*
 * Turns two measurements of a test into one TestChange. Figures read back from a saved test and
 * figures fresh from a summary are first brought to one shape, logarithms with a standard error
 * where there is one, so the same matching and the same interval serve both. Ratios and rates are
 * then paired by side, differences of logs become percentages with a verdict, and the blit probes'
 * medians are compared alongside to show whether the machine itself ran at another speed.
 */
#include "analyse/change.h"

#include "analyse/sample.h"

#include <algorithm>
#include <cmath>

// The estimate is centred on the middle of the logged interval, not on the percentage, which is
// rounded to a whole number. An interval of 1.20 to 1.30 beside 125 gives (0.1823 + 0.2624) / 2 =
// 0.2223, a ratio of 1.249. Half the interval's width is the t quantile times the standard error,
// so dividing by the quantile gives the error back.
LogEstimate EstimateOfRatio(long long percent, const std::optional<std::pair<double, double>>& interval,
                            double degreesOfFreedom)
{
    // A low end of 0 or less has no usable logarithm, and no quantile exists without degrees of
    // freedom, so either falls back to the bare figure. The percentage itself must be above 0;
    // FiguresOf sees to that before calling.
    if (!interval || interval->first <= 0 || degreesOfFreedom <= 0)
        return {std::log(static_cast<double>(percent) / 100), std::nullopt, 0, std::nullopt};
    const double low = std::log(interval->first), high = std::log(interval->second);
    return {(low + high) / 2, (high - low) / (2 * StudentQuantile95(degreesOfFreedom)), degreesOfFreedom, std::nullopt};
}

// Here the rate itself is the centre, since it is kept unrounded; the interval gives only the
// width. The rate, both ends of the interval and the degrees of freedom must be above 0, as
// nothing here checks them.
LogEstimate EstimateOfRate(const SavedRate& rate)
{
    const double low = std::log(rate.interval.first), high = std::log(rate.interval.second);
    return {std::log(rate.framesPerSecond), (high - low) / (2 * StudentQuantile95(rate.degreesOfFreedom)),
            rate.degreesOfFreedom, std::nullopt};
}

Change ChangeBetween(const LogEstimate& before, const LogEstimate& after, double noisePercent)
{
    const double difference = after.log - before.log;
    const auto asPercent = [](double log) { return (std::exp(log) - 1) * 100; };
    Change change;
    change.percent = asPercent(difference);
    // With either error unknown, the change keeps its percentage and the default verdict,
    // kNoInterval.
    if (!before.standardError || !after.standardError)
        return change;
    const double a = *before.standardError * *before.standardError;
    const double b = *after.standardError * *after.standardError;
    const double error = std::sqrt(a + b);
    // Two errors of zero would make the degrees of freedom below 0 / 0, so the interval shrinks to
    // the change itself. Two identical figures then read as no clear change, because that point is
    // 0.
    if (!(error > 0)) {
        change.interval = {change.percent, change.percent};
    } else {
        // Welch and Satterthwaite: the degrees of freedom of a sum of two
        // estimated variances.
        const double degreesOfFreedom =
            (a + b) * (a + b) / (a * a / before.degreesOfFreedom + b * b / after.degreesOfFreedom);
        // Two equal variances on 9 degrees of freedom each give (2a)² / (2a² / 9) = 18. The ends
        // are turned into percentages one by one, so the interval is lopsided about the change: a
        // difference of 0 with a half width of 0.1 runs from -9.5 to +10.5.
        const double halfWidth = StudentQuantile95(degreesOfFreedom) * error;
        change.interval = {asPercent(difference - halfWidth), asPercent(difference + halfWidth)};
    }
    // The interval is asked before the threshold: a change of +8 with an interval of -1 to +18 is
    // not clear, however large it looks. An end exactly at 0 counts as holding 0, while a change
    // exactly at the threshold counts as changed.
    if (change.interval->first <= 0 && change.interval->second >= 0)
        change.verdict = ChangeVerdict::kNoClearChange;
    else if (std::abs(change.percent) < noisePercent)
        change.verdict = ChangeVerdict::kWithinNoise;
    else
        change.verdict = ChangeVerdict::kChanged;
    return change;
}

const char* ChangeVerdictKey(ChangeVerdict verdict)
{
    switch (verdict) {
    case ChangeVerdict::kChanged: return "changed";
    case ChangeVerdict::kWithinNoise: return "within-noise";
    case ChangeVerdict::kNoClearChange: return "no-clear-change";
    case ChangeVerdict::kNoInterval: break;
    }
    return "no-interval";
}

std::vector<MachineSpeedChange> MachineSpeedChanges(const std::map<int, double>& beforeMs,
                                                    const std::map<int, double>& afterMs)
{
    std::vector<MachineSpeedChange> changes;
    // Only CPUs probed in both measurements can be compared, and a median of 0 before would leave
    // nothing to divide by. From 3 ms to 4 ms is a move of 0.33, over the tolerance of 0.10, so it
    // is listed; 3 ms to 3.2 ms is not.
    for (const auto& [cpu, after] : afterMs) {
        const auto before = beforeMs.find(cpu);
        if (before != beforeMs.end() && before->second > 0 &&
            std::abs(after / before->second - 1) > kMachineSpeedTolerance)
            changes.push_back({cpu, before->second, after});
    }
    return changes;
}

namespace {

// One measurement's figures of a test, as a change is taken between two.
struct RatioFigure {
    Side side, baseline;
    long long percent = 0;
    LogEstimate estimate;
};
struct RateFigure {
    Side side;
    LogEstimate estimate;
};
struct TestFigures {
    std::vector<RatioFigure> ratios;
    std::vector<RateFigure> rates;
};

// The side of a key the measurement holds figures under.
std::optional<Side> SideOf(const SavedTest& saved, const std::string& key)
{
    for (const Side& side : saved.sides)
        if (side.key == key)
            return side;
    return RecordedSide(key, NameOfKey(key));
}

TestFigures FiguresOf(const SavedTest& saved)
{
    TestFigures figures;
    for (const SavedRatio& ratio : saved.ratios) {
        const std::optional<Side> side = SideOf(saved, ratio.side), baseline = SideOf(saved, ratio.baseline);
        // A ratio of 0 or less has no logarithm to compare, so it is left out here rather than in
        // each later step.
        if (side && baseline && ratio.percent && *ratio.percent > 0)
            figures.ratios.push_back({*side, *baseline, *ratio.percent,
                                      EstimateOfRatio(*ratio.percent, ratio.interval, ratio.degreesOfFreedom)});
    }
    for (const auto& [side, runs] : saved.rates) {
        // Its error as that measurement drew it, which may have been from
        // its own earlier measurements; results from before each side had an
        // interval give it again from the runs.
        const auto interval = saved.rateIntervals.find(side);
        const std::optional<LogEstimate> estimate = interval != saved.rateIntervals.end()
                                                        ? std::optional<LogEstimate>(EstimateOfRate(interval->second))
                                                        : EstimateOfRates(runs);
        if (const std::optional<Side> known = SideOf(saved, side); known && estimate)
            figures.rates.push_back({*known, *estimate});
    }
    return figures;
}

TestFigures FiguresOf(const std::vector<Side>& sides, const TestSummary& summary)
{
    TestFigures figures;
    for (const Comparison& comparison : summary.comparisons)
        if (comparison.ratio.percent && *comparison.ratio.percent > 0)
            figures.ratios.push_back({comparison.side, comparison.baseline, *comparison.ratio.percent,
                                      EstimateOfRatio(*comparison.ratio.percent, comparison.ratio.interval,
                                                      comparison.ratio.degreesOfFreedom)});
    // Rates are matched to sides by position alone, so both lists must be in the same order; the
    // loop ends with the shorter.
    for (size_t position = 0; position < sides.size() && position < summary.sides.size(); ++position)
        if (summary.sides[position].rate)
            figures.rates.push_back({sides[position], *summary.sides[position].rate});
    return figures;
}

// Each ratio and rate of after that before holds too, in after's order.
void AddChanges(const TestFigures& before, const TestFigures& after, TestChange& change)
{
    for (const RatioFigure& now : after.ratios) {
        const auto earlier = std::find_if(before.ratios.begin(), before.ratios.end(), [&](const RatioFigure& ratio) {
            return ratio.side == now.side && ratio.baseline == now.baseline;
        });
        // The two percentages shown are the rounded figures, while the change comes from the
        // estimates, so it can differ slightly from what the shown figures give. A ratio against
        // another baseline is not matched, even for the same side.
        if (earlier != before.ratios.end())
            change.ratios.push_back({now.side, now.baseline, earlier->percent, now.percent,
                                     ChangeBetween(earlier->estimate, now.estimate, change.noisePercent)});
    }
    for (const RateFigure& now : after.rates) {
        const auto earlier = std::find_if(before.rates.begin(), before.rates.end(),
                                          [&](const RateFigure& rate) { return rate.side == now.side; });
        if (earlier != before.rates.end())
            change.rates.push_back({now.side, std::exp(earlier->estimate.log), std::exp(now.estimate.log),
                                    ChangeBetween(earlier->estimate, now.estimate, change.noisePercent)});
    }
}

// The change to after, with its probes' medians, since the earlier
// measurement.
TestChange ChangeSince(const SavedTest& earlier, const TestFigures& after, const std::map<int, double>& afterProbesMs,
                       double noisePercent)
{
    TestChange change;
    change.since = earlier.started;
    change.label = earlier.label;
    change.measurementId = earlier.measurementId;
    change.noisePercent = noisePercent;
    AddChanges(FiguresOf(earlier), after, change);
    change.machineSpeed = MachineSpeedChanges(earlier.blitProbeMs, afterProbesMs);
    return change;
}

}  // namespace

TestChange ChangeOfTest(const std::vector<Side>& sides, const TestSummary& now, const SavedTest& earlier,
                        double noisePercent)
{
    TestChange change = ChangeSince(earlier, FiguresOf(sides, now), now.blitProbeMs, noisePercent);
    // Walking the present sides gives their order and names, and passes over keys this measurement
    // has no side for.
    for (const Side& side : sides)
        if (std::find(earlier.otherLibraries.begin(), earlier.otherLibraries.end(), side.key) !=
            earlier.otherLibraries.end())
            change.otherLibraries.push_back(side);
    return change;
}

TestChange ChangeBetweenMeasurements(const SavedTest& before, const SavedTest& after, double noisePercent)
{
    TestChange change = ChangeSince(before, FiguresOf(after), after.blitProbeMs, noisePercent);
    // The keys come from the earlier measurement, but the later one names them, as with the ratios
    // and rates.
    for (const std::string& key : before.otherLibraries)
        if (const std::optional<Side> side = SideOf(after, key))
            change.otherLibraries.push_back(*side);
    return change;
}
