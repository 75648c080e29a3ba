/*
 * Writes the results as Markdown tables. A sweep takes its own path, with one table of rates by
 * sprite count and one of the counts held at 60 and 30 fps; other results give one row per test,
 * followed by notes and any count tables. Headings and rules are built together as two strings,
 * and the rows are then written cell by cell, so a column added to one must be added to the others
 * in the same place.
 */
#include "export/markdown.h"

#include "export/count_tables.h"
#include "export/markdown_cell.h"

#include "report/measurement_report.h"
#include "report/wording.h"
#include "tables/tests.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace {

// A dash stands for a ratio that could not be given, and the interval is shown only beside a
// percentage.
std::string RatioCell(const RatioSummary& ratio)
{
    if (!ratio.percent)
        return "-";
    std::string cell = std::to_string(*ratio.percent) + "%";
    if (ratio.interval)
        cell += " (" + IntervalText(*ratio.interval) + ")";
    return cell;
}

// "|:-----|": a column's rule as wide as its heading, aligned left or right.
std::string Rule(const std::string& heading, bool right)
{
    // The width allows for the space on each side of the heading: "Runs" has 4 characters, so 5
    // dashes and a colon fill the 6 between the bars. The caller adds the bars.
    return right ? std::string(heading.size() + 1, '-') + ":" : ":" + std::string(heading.size() + 1, '-');
}

// A right-aligned column headed "<side> <what>" for each side.
void AddSideColumns(std::string& header, std::string& rule, const std::vector<Side>& sides, const std::string& what)
{
    // Both strings must already end in a bar, and each side adds exactly one cell to each.
    // Markdown readers commonly take the lines as a table only if the heading and the rule have
    // equally many cells.
    for (const Side& side : sides) {
        const std::string heading = MarkdownCell(side.name + " " + what);
        header += " " + heading + " |";
        rule += Rule(heading, true) + "|";
    }
}

std::string SweepMarkdown(const SweepSummary& sweep)
{
    std::ostringstream table;
    std::string header = "| Test | Sprites |", rule = "|:-----|--------:|";
    AddSideColumns(header, rule, sweep.sides, "fps");
    table << header << "\n" << rule << "\n";
    // These settings stay with the stream, so each rate after this has one decimal: 59.94 is
    // written as 59.9.
    table << std::fixed << std::setprecision(1);
    for (const SweepTestSummary& test : sweep.tests)
        for (const SweepPointSummary& point : test.points) {
            table << "| " << MarkdownCell(test.test.name) << " | " << point.sprites << " |";
            for (const double rate : point.framesPerSecond)
                table << ' ' << rate << " |";
            table << "\n";
        }
    // The leading line break leaves a blank line, which ends the first table; without it these
    // lines would be read as more of its rows.
    table << "\n| Test | Side | Sprites at 60 fps | Sprites at 30 fps |\n"
          << "|:-----|:-----|------------------:|------------------:|\n";
    for (const SweepTestSummary& test : sweep.tests)
        for (size_t side = 0; side < sweep.sides.size(); ++side)
            table << "| " << MarkdownCell(test.test.name) << " | " << MarkdownCell(sweep.sides[side].name) << " | "
                  << CountAtRateText(test.sides[side].at60) << " | " << CountAtRateText(test.sides[side].at30)
                  << " |\n";
    if (sweep.interrupted)
        table << "\nInterrupted: only the points that completed are counted.\n";
    return table.str();
}

}  // namespace

std::string MarkdownExport(const Results& results)
{
    // Returns before the precision and count parts, so a sweep's output has neither.
    if (results.analysis.sweep)
        return SweepMarkdown(*results.analysis.sweep);
    const MeasurementSummary& measurement = results.analysis.measurement;
    std::ostringstream table;
    std::string header = "| Test | Runs |", rule = "|:-----|-----:|";
    AddSideColumns(header, rule, measurement.sides, "frames");
    // Starts at 1 because the first side is the baseline. Each later side adds three columns, and
    // the rows below must fill them in this order: ratio, verdict, steady ratio.
    for (size_t side = 1; side < measurement.sides.size(); ++side) {
        const std::string pair = MarkdownCell(measurement.sides[side].name + " / " +
                                              measurement.sides.front().name);
        const std::string heading = pair + " (95% CI)";
        const std::string steady = pair + " after start-up";
        header += " " + heading + " | Verdict | " + steady + " |";
        rule += Rule(heading, true) + "|:--------|" + Rule(steady, true) + "|";
    }
    const std::optional<PrecisionSummary>& precision = measurement.precision;
    if (precision) {
        const std::string heading = "Precision (" + GoalText(precision->goal) + ")";
        header += " " + heading + " |";
        rule += Rule(heading, true) + "|";
    }
    table << header << "\n" << rule << "\n";
    for (size_t t = 0; t < measurement.tests.size(); ++t) {
        const TestSummary& test = measurement.tests[t];
        table << "| " << MarkdownCell(test.test.name) << " | " << test.runs;
        if (test.runs == 0) {
            // Every column after the runs: the sides' frames and three per
            // comparison; the first verdict's says why they are empty.
            const size_t columns = 4 * measurement.sides.size() - 3 + (precision ? 1 : 0);
            // Counts from 0 after the runs. Two sides give 5 columns: frames at 0 and 1, the ratio
            // at 2 and the verdict at 3, which is the number of sides plus one. With one side
            // there is no verdict, so the minimum falls back to the last column.
            const size_t saying = std::min(measurement.sides.size() + 1, columns - 1);
            for (size_t column = 0; column < columns; ++column)
                table << " | " << (column == saying ? "no run completed" : "-");
            table << " |\n";
            continue;
        }
        // Each cell is written with its bar in front, and the row is closed once at the end.
        for (const SideSummary& side : test.sides)
            table << " | " << CountRangeText(side.counts);
        for (const Comparison& comparison : test.comparisons)
            table << " | " << RatioCell(comparison.ratio) << " | " << MarkdownCell(VerdictText(comparison)) << " | "
                  << RatioCell(comparison.steadyRatio);
        if (precision) {
            // Matched to the test by position, so both lists must have the same order.
            const TestPrecision& reached = precision->tests[t];
            table << " | " << HalfWidthOrNoneText(reached) << " ("
                  << MarkdownCell(PrecisionStateText(*precision, reached.state)) << ")";
        }
        table << " |\n";
    }
    // The headline takes the place of the interruption note, so only one of them is printed.
    if (precision)
        table << "\n" << PrecisionHeadline(*precision) << "\n";
    else if (measurement.interrupted)
        table << "\nInterrupted: only the runs that completed are counted.\n";
    // Needs both the count and its figures; with either one absent the tables are left out.
    if (results.count && results.countFigures)
        table << "\n" << CountMarkdown(*results.count, *results.countFigures);
    return table.str();
}
