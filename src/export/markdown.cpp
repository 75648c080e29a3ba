#include "export/markdown.h"

#include "driver.h"
#include "summary.h"

#include <iomanip>
#include <sstream>

namespace {

std::string FramesCell(const SideSummary& side)
{
    return FormatMedianCount(side.counts.median) + " (" + std::to_string(side.counts.min) + " to " +
           std::to_string(side.counts.max) + ")";
}

std::string RatioCell(const RatioSummary& ratio)
{
    if (!ratio.percent)
        return "-";
    std::string cell = std::to_string(*ratio.percent) + "%";
    if (ratio.interval)
        cell += " (" + IntervalText(*ratio.interval) + ")";
    return cell;
}

}  // namespace

std::string MarkdownCell(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '|')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

namespace {

std::string SweepMarkdown(const Sweep& sweep)
{
    std::ostringstream table;
    table << "| Test | Sprites | SDL fps | SFML fps |\n"
          << "|:-----|--------:|--------:|---------:|\n";
    table << std::fixed << std::setprecision(1);
    for (const SweepResults& test : sweep.tests)
        for (const SweepPoint& point : test.points)
            table << "| " << MarkdownCell(TestAt(test.test).name) << " | " << point.sprites
                  << " | " << point.sdlRate << " | " << point.sfmlRate << " |\n";
    table << "\n| Test | Side | Sprites at 60 fps | Sprites at 30 fps |\n"
          << "|:-----|:-----|------------------:|------------------:|\n";
    for (const SweepResults& test : sweep.tests)
        for (const Side side : {Side::kSDL, Side::kSFML}) {
            const std::vector<RatePoint> rates = RatePoints(test, side);
            table << "| " << MarkdownCell(TestAt(test.test).name) << " | "
                  << SideName(side) << " | " << CountAtRateText(SpritesAtRate(rates, 60)) << " | "
                  << CountAtRateText(SpritesAtRate(rates, 30)) << " |\n";
        }
    if (sweep.interrupted)
        table << "\nInterrupted: only the points that completed are counted.\n";
    return table.str();
}

}  // namespace

std::string MarkdownExport(const Results& results)
{
    if (results.sweep)
        return SweepMarkdown(*results.sweep);
    std::ostringstream table;
    table << "| Test | Runs | SDL frames | SFML frames | SFML / SDL (95% CI) | Verdict |\n"
          << "|:-----|-----:|-----------:|------------:|--------------------:|:--------|\n";
    for (const TestResults& test : results.measurement.tests) {
        const TestSummary summary = SummariseTest(test);
        table << "| " << MarkdownCell(TestAt(test.test).name) << " | " << summary.runs;
        if (summary.runs == 0) {
            table << " | - | - | - | no run completed |\n";
            continue;
        }
        table << " | " << FramesCell(summary.sdl) << " | " << FramesCell(summary.sfml) << " | "
              << RatioCell(summary.ratio) << " | " << MarkdownCell(VerdictText(summary.ratio)) << " |\n";
    }
    if (results.measurement.interrupted)
        table << "\nInterrupted: only the runs that completed are counted.\n";
    return table.str();
}
