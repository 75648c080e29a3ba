#include "export/markdown.h"

#include "driver.h"
#include "summary.h"

#include <cmath>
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
        cell += " (" + std::to_string(std::llround(ratio.interval->first * 100)) + "% to " +
                std::to_string(std::llround(ratio.interval->second * 100)) + "%)";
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

std::string MarkdownExport(const Results& results)
{
    std::ostringstream table;
    table << "| Test | Runs | SDL frames | SFML frames | SFML / SDL (95% CI) | Verdict |\n"
          << "|:-----|-----:|-----------:|------------:|--------------------:|:--------|\n";
    for (const TestResults& test : results.measurement.tests) {
        const TestSummary summary = SummariseTest(test);
        table << "| " << MarkdownCell(TestSequence()[static_cast<size_t>(test.test)].name) << " | " << summary.runs;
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
