#include "analyse/change.h"

#include <algorithm>
#include <cmath>

LogEstimate EstimateOfRatio(long long percent, const std::optional<std::pair<double, double>>& interval,
                            double degreesOfFreedom)
{
    if (!interval || interval->first <= 0 || degreesOfFreedom <= 0)
        return {std::log(static_cast<double>(percent) / 100), std::nullopt, 0, std::nullopt};
    const double low = std::log(interval->first), high = std::log(interval->second);
    return {(low + high) / 2, (high - low) / (2 * StudentQuantile95(degreesOfFreedom)), degreesOfFreedom, std::nullopt};
}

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
    if (!before.standardError || !after.standardError)
        return change;
    const double a = *before.standardError * *before.standardError;
    const double b = *after.standardError * *after.standardError;
    const double error = std::sqrt(a + b);
    if (!(error > 0)) {
        change.interval = {change.percent, change.percent};
    } else {
        // Welch and Satterthwaite: the degrees of freedom of a sum of two
        // estimated variances.
        const double degreesOfFreedom =
            (a + b) * (a + b) / (a * a / before.degreesOfFreedom + b * b / after.degreesOfFreedom);
        const double halfWidth = StudentQuantile95(degreesOfFreedom) * error;
        change.interval = {asPercent(difference - halfWidth), asPercent(difference + halfWidth)};
    }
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
    for (const auto& [cpu, after] : afterMs) {
        const auto before = beforeMs.find(cpu);
        if (before != beforeMs.end() && before->second > 0 &&
            std::abs(after / before->second - 1) > kMachineSpeedTolerance)
            changes.push_back({cpu, before->second, after});
    }
    return changes;
}

TestChange ChangeOfTest(const std::vector<Side>& sides, const TestSummary& now, const SavedTest& earlier,
                        double noisePercent)
{
    TestChange change;
    change.since = earlier.started;
    change.label = earlier.label;
    change.measurementId = earlier.measurementId;
    change.noisePercent = noisePercent;
    for (const Comparison& comparison : now.comparisons) {
        const auto same = [&](const SavedRatio& saved) {
            return SideOfKey(saved.side) == comparison.side && SideOfKey(saved.baseline) == comparison.baseline;
        };
        const auto saved = std::find_if(earlier.ratios.begin(), earlier.ratios.end(), same);
        if (saved == earlier.ratios.end() || !saved->percent || !comparison.ratio.percent)
            continue;
        if (*saved->percent <= 0 || *comparison.ratio.percent <= 0)
            continue;
        const LogEstimate before = EstimateOfRatio(*saved->percent, saved->interval, saved->degreesOfFreedom);
        const LogEstimate after =
            EstimateOfRatio(*comparison.ratio.percent, comparison.ratio.interval, comparison.ratio.degreesOfFreedom);
        change.ratios.push_back({comparison.side, comparison.baseline, *saved->percent, *comparison.ratio.percent,
                                 ChangeBetween(before, after, noisePercent)});
    }
    for (size_t position = 0; position < sides.size(); ++position) {
        const auto saved = std::find_if(earlier.rates.begin(), earlier.rates.end(),
                                        [&](const auto& entry) { return SideOfKey(entry.first) == sides[position]; });
        if (saved == earlier.rates.end())
            continue;
        // Its error as that measurement drew it, which may have been from
        // its own earlier measurements; results from before each side had an
        // interval give it again from the runs.
        const auto interval = earlier.rateIntervals.find(saved->first);
        const std::optional<LogEstimate> before = interval != earlier.rateIntervals.end()
                                                      ? std::optional<LogEstimate>(EstimateOfRate(interval->second))
                                                      : EstimateOfRates(saved->second);
        const std::optional<LogEstimate>& after = now.sides[position].rate;
        if (!before || !after)
            continue;
        change.rates.push_back(
            {sides[position], std::exp(before->log), std::exp(after->log), ChangeBetween(*before, *after, noisePercent)});
    }
    change.machineSpeed = MachineSpeedChanges(earlier.blitProbeMs, now.blitProbeMs);
    return change;
}
