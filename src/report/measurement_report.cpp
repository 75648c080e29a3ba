#include "report/measurement_report.h"

#include "report/plain_report.h"
#include "report/wording.h"
#include "tables/tests.h"

#include <ostream>

std::string CountLine(Side side, int runs, const SideSummary& summary)
{
    std::string line = DisplayedLabel(side);
    line += FormatMedianCount(summary.counts.median) + " frames (median of " + std::to_string(runs) +
            (runs == 1 ? " run, " : " runs, ") +
            std::to_string(summary.counts.min) + " to " + std::to_string(summary.counts.max) + "; ";
    if (summary.frameTimes.frames == 0)
        return line + "no frame shown)";
    return line + "frame " + FormatMilliseconds(summary.frameTimes.medianMs) + " median, " +
           FormatMilliseconds(summary.frameTimes.p99Ms) + " p99)";
}

namespace {

// The ratio's text, then its interval in brackets where it has a figure.
std::string RatioWithInterval(const Comparison& comparison, const RatioSummary& ratio)
{
    const std::string text = RatioText(comparison, ratio);
    if (!ratio.percent)
        return text;
    if (!ratio.interval)
        return text + " (no confidence interval)";
    return text + " (95% confidence " + IntervalText(*ratio.interval) + ")";
}

}  // namespace

std::string RatioLine(const Comparison& comparison)
{
    return "--> " + RatioWithInterval(comparison, comparison.ratio);
}

std::string VerdictLine(const Comparison& comparison)
{
    return "    " + VerdictText(comparison);
}

std::string StartupLine(const std::vector<Side>& sides, const TestSummary& test)
{
    std::string line = "    start-up: ";
    for (size_t side = 0; side < sides.size(); ++side)
        line += std::string(side ? ", " : "") + SideName(sides[side]) + " " + FormatMilliseconds(test.sides[side].startupMs);
    return line + " (median per trial)";
}

std::string SteadyLine(const Comparison& comparison)
{
    return "    after start-up: " + RatioWithInterval(comparison, comparison.steadyRatio);
}

void WriteMeasurementReport(std::ostream& out, const MeasurementSummary& measurement, const Options& options)
{
    if (measurement.interrupted)
        out << "Interrupted: the figures below count only the runs that completed, of " << options.runs
            << " asked for." << std::endl
            << std::endl;
    for (const TestSummary& summary : measurement.tests) {
        out << TestAt(summary.test).heading << std::endl;
        if (summary.runs == 0) {
            out << "no run completed" << std::endl << std::endl;
            continue;
        }
        for (size_t side = 0; side < measurement.sides.size(); ++side)
            out << CountLine(measurement.sides[side], summary.runs, summary.sides[side]) << std::endl;
        for (const Comparison& comparison : summary.comparisons) {
            out << RatioLine(comparison) << std::endl;
            out << VerdictLine(comparison) << std::endl;
        }
        out << StartupLine(measurement.sides, summary) << std::endl;
        for (const Comparison& comparison : summary.comparisons)
            out << SteadyLine(comparison) << std::endl;
        out << std::endl;
    }
}
