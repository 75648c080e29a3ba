/*
 * Renders a count as CSV, as Markdown and as an HTML page with charts. TableHeadings and TableRow
 * define one table that both Markdown and HTML print, so these two must agree column by column;
 * the CSV has a layout of its own. CountHtml writes the canvases and the table first, then hands
 * the chart figures and kCountScript to PageEnd, and the script finds the canvases by their ids.
 * The count and the figures are read side by side by index, and a count needs at least one side.
 */
#include "export/count_tables.h"

#include "export/csv.h"
#include "export/markdown_cell.h"
#include "export/page.h"
#include "export/side_colour.h"
#include "export/work_tables.h"
#include "report/count_report.h"
#include "report/wording.h"
#include "tables/tests.h"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

using nlohmann::ordered_json;

namespace {

// "123%", or empty where there is no share.
std::string ShareText(const std::optional<double>& share)
{
    // Rounded to a whole percent, halves away from zero: a share of 0.876 becomes 87.6 and then
    // "88%".
    return share ? std::to_string(std::lround(*share * 100)) + "%" : "";
}

std::string Exact(double value)
{
    std::ostringstream text;
    // 17 significant digits are enough to read the same double back. The price is that 0.1 is
    // written as 0.10000000000000001.
    text << std::setprecision(17) << value;
    return text.str();
}

// The count's table, as both the Markdown and the page show it: the
// headings, then per test its name, each side's instructions per frame and
// each other side's share of the first side's; where the caches were
// simulated, the same two in estimated cycles after them.
std::vector<std::string> TableHeadings(const Count& count)
{
    // front() needs a side to exist; its name goes into the heading of every share column.
    const std::string first = count.sides.front().name;
    // Three sides give 1 + 3 + 2 = 6 headings, and 5 more where cycles were estimated, 11 in all.
    // A column added here needs its cell at the same place in TableRow.
    std::vector<std::string> headings = {"Test"};
    for (const Side& side : count.sides)
        headings.push_back(side.name + " instructions per frame");
    for (size_t s = 1; s < count.sides.size(); ++s)
        headings.push_back(count.sides[s].name + "'s work, of " + first + "'s");
    if (!count.cyclesEstimated)
        return headings;
    for (const Side& side : count.sides)
        headings.push_back(side.name + " estimated cycles per frame");
    for (size_t s = 1; s < count.sides.size(); ++s)
        headings.push_back(count.sides[s].name + "'s estimated cycles, of " + first + "'s");
    return headings;
}

// Follows TableHeadings step by step, with the same early return without cycles. A side without a
// figure still gets a cell, "failed" or an empty share, because a skipped one would shift the rest
// of the row under the wrong headings.
std::vector<std::string> TableRow(const Count& count, const CountedTestFigures& test)
{
    std::vector<std::string> cells = {test.test.name};
    for (const CountedSideFigures& side : test.sides)
        cells.push_back(side.instructionsPerFrame ? InstructionsText(*side.instructionsPerFrame) : "failed");
    for (size_t s = 1; s < test.sides.size(); ++s)
        cells.push_back(ShareText(test.sides[s].shareOfFirst));
    if (!count.cyclesEstimated)
        return cells;
    for (const CountedSideFigures& side : test.sides)
        cells.push_back(side.cyclesPerFrame ? InstructionsText(*side.cyclesPerFrame) : "failed");
    for (size_t s = 1; s < test.sides.size(); ++s)
        cells.push_back(ShareText(test.sides[s].cyclesShareOfFirst));
    return cells;
}

// Each test a group of bars, one per side after the first: its work per
// frame as a percentage of the first side's, on a logarithmic axis about
// 100%.
const char* kCountScript = R"js(
(function () {
  "use strict";
  const data = pageData;
  const canvas = document.getElementById("shares");
  const values = data.datasets.flatMap(d => d.data.filter(v => v !== null));
  new Chart(canvas, {
    type: "bar",
    data: { labels: data.tests, datasets: data.datasets.map(d => ({
      label: d.label, data: d.data, backgroundColor: d.colour, borderColor: d.colour })) },
    options: {
      scales: { y: { type: "logarithmic", min: Math.min(50, ...values) / 1.1, max: Math.max(200, ...values) * 1.1,
                     title: { display: true, text: "work per frame, % of " + data.first } } },
      plugins: { tooltip: { callbacks: { label: item => item.dataset.label + ": " + item.raw + "%" } } }
    }
  });
  // Each test's sides side by side, each bar its work per frame stacked by
  // library.
  const palette = ["#2f6db5", "#e07b00", "#3a9a4a", "#8e44ad", "#c0392b", "#16a085", "#7f8c8d", "#d4ac0d",
                   "#34495e", "#e84393"];
  // A library keeps its colour from test to test.
  const colours = new Map();
  data.work.forEach(test => test.libraries.forEach(library => {
    if (!colours.has(library.label)) colours.set(library.label, palette[colours.size % palette.length]);
  }));
  data.work.forEach(test => {
    new Chart(document.getElementById("work-" + test.name), {
      type: "bar",
      data: { labels: test.sides, datasets: test.libraries.map(library => ({
        label: library.label, data: library.data, backgroundColor: colours.get(library.label) })) },
      options: {
        indexAxis: "y",
        scales: { x: { stacked: true, title: { display: true, text: "million instructions per frame" } },
                  y: { stacked: true } },
        plugins: { title: { display: true, text: test.name + ": where each side's work per frame went" } }
      }
    });
  });
})();
)js";

}  // namespace

std::string CountCsv(const Count& count, const std::vector<CountedTestFigures>& figures)
{
    std::ostringstream csv;
    csv << "test,side,frames,instructions,instructions_per_frame,share_of_first\r\n";
    for (size_t t = 0; t < figures.size(); ++t)
        for (size_t s = 0; s < count.sides.size(); ++s) {
            // Raw counts and figures are taken at the same t and s, so both must list the tests
            // and sides in the same order.
            const SideCount& raw = count.tests[t].sides[s];
            const CountedSideFigures& side = figures[t].sides[s];
            // The total is left empty along with the figure per frame, so that a partial count is
            // not taken for a result. The frames are still written: a row with no figures ends in
            // its frames followed by ",,,".
            csv << CsvField(figures[t].test.name) << "," << CsvField(count.sides[s].key) << ","
                << raw.frames << ","
                << (side.instructionsPerFrame ? std::to_string(raw.instructions) : "") << ","
                << (side.instructionsPerFrame ? Exact(*side.instructionsPerFrame) : "") << ","
                << (side.shareOfFirst ? Exact(*side.shareOfFirst) : "") << "\r\n";
        }
    return csv.str();
}

std::string CountMarkdown(const Count& count, const std::vector<CountedTestFigures>& figures)
{
    std::ostringstream md;
    md << "|";
    const std::vector<std::string> headings = TableHeadings(count);
    for (const std::string& heading : headings)
        md << " " << MarkdownCell(heading) << " |";
    // Markdown needs one alignment cell per heading. The test's name takes the first, aligned
    // left, so the loop starts at 1 and aligns the figures right.
    md << "\n|:-----|";
    for (size_t c = 1; c < headings.size(); ++c)
        md << "-----:|";
    md << "\n";
    for (const CountedTestFigures& test : figures) {
        md << "|";
        // Cells go through MarkdownCell as the headings do, since names and figures share a table
        // in which "|" ends a cell.
        for (const std::string& cell : TableRow(count, test))
            md << " " << MarkdownCell(cell) << " |";
        md << "\n";
    }
    md << "\n" << FramesText(count.framesAsked) << " counted a side under callgrind, every thread of its process; "
       << XServerText(count) << CyclesText(count) << ".\n";
    // The blank line before each further table ends the paragraph or table above it; without it
    // Markdown would run them together.
    for (const WorkTable& table : WorkTables(count, figures))
        md << "\n" << WorkTableMarkdown(table);
    return md.str();
}

std::string CountTableHtml(const Count& count, const std::vector<CountedTestFigures>& figures)
{
    std::ostringstream table;
    table << "<table id=\"counts\">\n<tr>";
    for (const std::string& heading : TableHeadings(count))
        table << TableHeading(heading);
    table << "</tr>\n";
    for (const CountedTestFigures& test : figures) {
        const std::vector<std::string> cells = TableRow(count, test);
        table << "<tr>";
        // The flag is false for the test's name alone and true for the figures after it.
        for (size_t c = 0; c < cells.size(); ++c)
            table << TableCell(cells[c], c > 0);
        table << "</tr>\n";
    }
    table << "</table>\n";
    // The tables of where the work went follow the main one in the same string, so whoever embeds
    // this gets both.
    for (const WorkTable& work : WorkTables(count, figures))
        table << WorkTableHtml(work);
    return table.str();
}

std::string CountHtml(const Count& count, const std::vector<CountedTestFigures>& figures, const std::string& started)
{
    std::ostringstream body;
    const std::string first = count.sides.front().name;
    body << "<p>Counted " << HtmlText(WhenText(started)) << " UTC: each side's instructions per frame over "
         << FramesText(count.framesAsked) << " under callgrind, every thread of its process (the rasteriser on "
         << HtmlText(count.rasteriserThreads) << " threads" << (ShaderCacheDisabled(count) ? " and no shader cache" : "")
         << "); " << HtmlText(XServerText(count) + CyclesText(count)) << ". The count took "
         << HtmlText(FormatDuration(count.wallSeconds)) << ".</p>\n"
         << "<div class=\"chart\"><canvas id=\"shares\"></canvas></div>\n";
    // One canvas per test, its id built as the script builds it, "work-" and the test's name. An
    // entry in the work data whose canvas is missing would leave the script without an element to
    // draw on.
    for (const CountedTestFigures& test : figures)
        body << "<div class=\"chart\"><canvas id=\"work-" << HtmlText(test.test.name) << "\"></canvas></div>\n";
    body << CountTableHtml(count, figures);
    ordered_json tests = ordered_json::array();
    // One list per side, indexed as count.sides is. Slot 0 stays empty, because the first side is
    // the 100% the others are drawn against, and both loops below start at 1.
    std::vector<ordered_json> shares(count.sides.size(), ordered_json::array());
    for (const CountedTestFigures& test : figures) {
        tests.push_back(test.test.name);
        // A missing share is pushed as null and not skipped, so that each list stays level with
        // the test labels. The script drops the nulls when it works out the range of the axis.
        for (size_t s = 1; s < test.sides.size(); ++s)
            shares[s].push_back(test.sides[s].shareOfFirst ? ordered_json(std::lround(*test.sides[s].shareOfFirst * 100))
                                                           : ordered_json(nullptr));
    }
    // The script takes the axis from these values, reaching at least from 50 to 200 before a
    // margin: shares of 40 and 300 give 40 / 1.1, about 36, to 300 * 1.1 = 330.
    ordered_json datasets = ordered_json::array();
    for (size_t s = 1; s < count.sides.size(); ++s)
        datasets.push_back({{"label", count.sides[s].name},
                            {"colour", SideColour(count.sides, s)},
                            {"data", shares[s]}});
    // The script reads these four keys by name, so renaming one here means renaming it there.
    const ordered_json data = {
        {"first", first}, {"tests", tests}, {"datasets", datasets}, {"work", WorkChartData(count, figures)}};
    // The body goes before the script, so the canvases exist by the time the script looks them up.
    return PageStart("sdl-sfml-bench: counted work per frame") + body.str() + PageEnd(data, kCountScript);
}
