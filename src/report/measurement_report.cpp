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

std::string RatioLine(const Comparison& comparison)
{
    std::string line = ComparisonLine(comparison);
    if (!comparison.ratio.percent)
        return line;
    if (!comparison.ratio.interval)
        return line + " (no confidence interval)";
    return line + " (95% confidence " + IntervalText(*comparison.ratio.interval) + ")";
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
    const RatioSummary& ratio = comparison.steadyRatio;
    if (!ratio.percent)
        return "    after start-up: no steady frames to compare";
    std::string line = "    after start-up: " + std::string(SideName(comparison.side)) + " is " +
                       std::to_string(*ratio.percent) + "% faster than " + SideName(comparison.baseline);
    if (!ratio.interval)
        return line + " (no confidence interval)";
    return line + " (95% confidence " + IntervalText(*ratio.interval) + ")";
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
