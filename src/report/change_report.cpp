/*
 * Words the changes between measurements as lines of text, returned to the caller without line
 * ends. ChangeLines covers one test: its ratios, then its frame rates, then the sides left
 * uncompared. MachineSpeedLine gathers what several tests saw of each CPU into one sentence.
 * ComparisonLines joins both for two measurements and adds the tests that only one of them has.
 */
#include "report/change_report.h"

#include "report/wording.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>

namespace {

std::string VerdictText(const TestChange& test, const Change& change)
{
    switch (change.verdict) {
    case ChangeVerdict::kChanged: return "changed";
    case ChangeVerdict::kWithinNoise: return "within noise (below " + FormatGoalPercent(test.noisePercent) + "%)";
    case ChangeVerdict::kNoClearChange: return "no clear change";
    case ChangeVerdict::kNoInterval: break;
    }
    // Reached from kNoInterval, whose case leaves the switch instead of returning.
    return "no verdict from one run";
}

// Gives, for instance, "+4% (95% confidence +2.0% to +6%): changed"; without an interval the
// bracket is left out.
std::string ChangeText(const TestChange& test, const Change& change)
{
    std::string text = ChangePercentText(change.percent);
    if (change.interval)
        text += " (95% confidence " + ChangePercentText(change.interval->first) + " to " +
                ChangePercentText(change.interval->second) + ")";
    return text + ": " + VerdictText(test, change);
}

std::string RateText(double framesPerSecond)
{
    char text[32];
    // The unrounded rate picks the format, so 99.97 still prints as "100.0" while 100.2 prints as
    // "100".
    std::snprintf(text, sizeof text, framesPerSecond < 100 ? "%.1f" : "%.0f", framesPerSecond);
    return text;
}

}  // namespace

std::string ChangePercentText(double percent)
{
    char text[32];
    // The sign is always written. The choice is made before rounding: 2.96 gives "+3.0%" and 3.2
    // gives "+3%".
    std::snprintf(text, sizeof text, std::abs(percent) < 3 ? "%+.1f%%" : "%+.0f%%", percent);
    return text;
}

// Returns no lines when the test has no ratios, rates or uncompared sides, even if its machine
// speed changed.
std::vector<std::string> ChangeLines(const TestChange& change)
{
    std::string since = "    since " + WhenText(change.since);
    if (change.label)
        since += " (" + *change.label + ")";
    std::vector<std::string> lines;
    for (const RatioChange& ratio : change.ratios) {
        std::string line = since;
        // One ratio needs no sides named; with several, the pair tells their lines apart.
        if (change.ratios.size() > 1)
            line += std::string(", ") + ratio.side.name + "/" + ratio.baseline.name;
        lines.push_back(line + ": " + std::to_string(ratio.before) + "% -> " + std::to_string(ratio.after) + "%, " +
                        ChangeText(change, ratio.change));
    }
    // Without a ratio line to carry it, the time stands alone as a heading for the indented lines
    // below.
    if (lines.empty() && (!change.rates.empty() || !change.otherLibraries.empty()))
        lines.push_back(since + ":");
    for (const RateChange& rate : change.rates)
        lines.push_back(std::string("      ") + rate.side.name + " " + RateText(rate.before) + " -> " +
                        RateText(rate.after) + " fps, " + ChangeText(change, rate.change));
    for (const Side& side : change.otherLibraries)
        lines.push_back(std::string("      ") + side.name + " drew through other libraries then: not compared");
    return lines;
}

// Null changes and tests without a speed change are passed over; when nothing remains there is no
// sentence.
std::optional<std::string> MachineSpeedLine(const std::vector<std::pair<std::string, const TestChange*>>& changes)
{
    std::string tests;
    std::map<int, std::pair<double, double>> rangeByCpu;  // the least and greatest change, in percent
    for (const auto& [name, change] : changes) {
        if (!change || change->machineSpeed.empty())
            continue;
        tests += (tests.empty() ? "" : ", ") + name;
        for (const MachineSpeedChange& speed : change->machineSpeed) {
            // A blend going from 2.0 ms to 2.1 ms gives +5%: above zero means a slower CPU.
            const double percent = (speed.afterMs / speed.beforeMs - 1) * 100;
            // emplace leaves an entry already there alone, so found is this CPU's range either
            // way; a new one starts with both ends at percent.
            const auto [found, added] = rangeByCpu.emplace(speed.cpu, std::make_pair(percent, percent));
            found->second = {std::min(found->second.first, percent), std::max(found->second.second, percent)};
        }
    }
    if (rangeByCpu.empty())
        return std::nullopt;
    std::string line = "The machine ran at another speed than at the earlier measurements in " + tests + ": ";
    for (const auto& [cpu, range] : rangeByCpu) {
        const bool first = cpu == rangeByCpu.begin()->first;
        line += first ? "CPU " + std::to_string(cpu) + "'s time to blend a window changed by "
                      : ", CPU " + std::to_string(cpu) + "'s by ";
        line += ChangePercentText(range.first);
        // The texts are compared, not the numbers: 5.1 and 5.3 both read "+5%" and are written
        // once.
        if (ChangePercentText(range.second) != ChangePercentText(range.first))
            line += " to " + ChangePercentText(range.second);
    }
    return line + "; the SDL side's frames follow it, so a change there may be the machine's.";
}

std::vector<std::string> ComparisonLines(const MeasurementComparison& comparison)
{
    const auto named = [](const MeasurementComparison::Measurement& measurement) {
        return measurement.path + (measurement.started.empty() ? "" : " (" + WhenText(measurement.started) + ")");
    };
    std::vector<std::string> lines = {"Changes from " + named(comparison.before) + " to " + named(comparison.after)};
    for (const MeasurementComparison::Test& test : comparison.tests) {
        lines.push_back("");
        lines.push_back(test.heading);
        const std::vector<std::string> changes = ChangeLines(test.change);
        lines.insert(lines.end(), changes.begin(), changes.end());
    }
    const auto only = [&lines](const std::vector<std::string>& names, const std::string& path) {
        if (names.empty())
            return;
        // The last name is told by its address, not its text, so a repeated name would still get
        // its comma.
        std::string line = "Only in " + path + ":";
        for (const std::string& name : names)
            line += " " + name + (&name == &names.back() ? "" : ",");
        lines.push_back("");
        lines.push_back(line);
    };
    // These pointers lead into comparison.tests, which outlives the list.
    std::vector<std::pair<std::string, const TestChange*>> changes;
    for (const MeasurementComparison::Test& test : comparison.tests)
        changes.emplace_back(test.name, &test.change);
    if (const std::optional<std::string> line = MachineSpeedLine(changes)) {
        lines.push_back("");
        lines.push_back(*line);
    }
    only(comparison.onlyBefore, comparison.before.path);
    only(comparison.onlyAfter, comparison.after.path);
    return lines;
}
