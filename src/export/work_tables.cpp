/*
 * Turns the counted work into tables of plain text, renders those as Markdown or HTML, and gives
 * the library figures as numbers for a chart. The table builders leave text unescaped;
 * WorkTableMarkdown and WorkTableHtml each escape it for their own format. TabledLibraries and
 * GroupedLibraries serve both the libraries table and the chart, which keeps the rows of one in
 * step with the series of the other. Sides are matched by position, so a test's sides must stand
 * in the order of the count's.
 */
#include "export/work_tables.h"

#include "export/markdown_cell.h"
#include "export/page.h"
#include "report/count_report.h"
#include "tables/tests.h"

#include <algorithm>
#include <cmath>
#include <sstream>

using nlohmann::ordered_json;

namespace {

const char* kOtherLibraries = "other libraries";

std::string WorkText(double perFrame, double share)
{
    return InstructionsText(perFrame) + " (" + ShareText(share) + ")";
}

std::string SourceText(const WorkPart& part)
{
    return part.file.empty() ? "" : part.file + (part.line > 0 ? ":" + std::to_string(part.line) : "");
}

// The libraries given a row of their own, the largest first: each doing
// at least kTabledLibraryShare of some side's work.
std::vector<std::string> TabledLibraries(const CountedTestFigures& test)
{
    // Each library once, with its largest share on any side. If A has 0.05 on one side and 0.30 on
    // another, B has 0.12 and C 0.004, the result is A, B; C falls below the limit.
    std::vector<std::pair<double, std::string>> largest;
    for (const CountedSideFigures& side : test.sides)
        for (const WorkPart& library : side.work.libraries) {
            if (library.share < kTabledLibraryShare)
                continue;
            const auto known = std::find_if(largest.begin(), largest.end(),
                                            [&](const auto& entry) { return entry.second == library.library; });
            if (known == largest.end())
                largest.emplace_back(library.share, library.library);
            else
                known->first = std::max(known->first, library.share);
        }
    // Stable, so that libraries of equal share stay in the order in which the sides first gave
    // them.
    std::stable_sort(largest.begin(), largest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> names;
    for (const auto& entry : largest)
        names.push_back(entry.second);
    return names;
}

// The side's work per frame in each tabled library, and in the rest.
std::vector<WorkPart> GroupedLibraries(const WorkFigures& work, const std::vector<std::string>& tabled)
{
    // One slot for each tabled library, in the same order, and a last one for the rest, which is
    // there even when nothing falls into it.
    std::vector<WorkPart> grouped(tabled.size() + 1);
    grouped.back().library = kOtherLibraries;
    for (size_t l = 0; l < tabled.size(); ++l)
        grouped[l].library = tabled[l];
    for (const WorkPart& library : work.libraries) {
        // For a library without a row, find gives the end, whose distance is tabled.size(): the
        // index of the last slot. The match is by name alone, so a library tabled for another
        // side's sake keeps its own slot here, however small its share.
        const size_t at = std::find(tabled.begin(), tabled.end(), library.library) - tabled.begin();
        grouped[at].perFrame += library.perFrame;
        grouped[at].share += library.share;
    }
    return grouped;
}

// Headings and numbers grow together, a column for each side, and each row adds its cells in that
// order. The renderers rely on this, as they look up a cell's alignment by its column.
WorkTable LibrariesTable(const Count& count, const CountedTestFigures& test)
{
    const std::string name = test.test.name;
    WorkTable table{"libraries-" + name, name + ": work per frame by library", {"Library"}, {false}, {}};
    for (const Side& side : count.sides) {
        table.headings.push_back(side.name);
        table.numbers.push_back(true);
    }
    const std::vector<std::string> tabled = TabledLibraries(test);
    // Goes one past the tabled libraries: the last pass writes the row for the rest, even if all
    // its cells are empty.
    for (size_t l = 0; l <= tabled.size(); ++l) {
        std::vector<std::string>& row = table.rows.emplace_back();
        row.push_back(l < tabled.size() ? tabled[l] : kOtherLibraries);
        for (const CountedSideFigures& side : test.sides) {
            const std::vector<WorkPart> grouped = GroupedLibraries(side.work, tabled);
            // Empty both for a side without library figures and for a library that did no work
            // there. WorkChartData tells the two apart, with null and 0.
            row.push_back(side.work.libraries.empty() || grouped[l].perFrame == 0
                              ? ""
                              : WorkText(grouped[l].perFrame, grouped[l].share));
        }
    }
    return table;
}

WorkTable FunctionsTable(const Count& count, const CountedTestFigures& test)
{
    const std::string name = test.test.name;
    WorkTable table{"functions-" + name,
                    name + ": the costliest functions by their own work, and the work below each entry point the "
                           "program called",
                    {"Side", "Function", "Library", "Source", "Work per frame"},
                    {false, false, false, false, true},
                    {}};
    // The index serves both lists, so the test must have an entry for each of the count's sides.
    for (size_t s = 0; s < count.sides.size(); ++s) {
        const WorkFigures& work = test.sides[s].work;
        // Takes the first kReportedFunctions as they come, without sorting: the caption holds only
        // if the list arrives with the costliest first.
        for (size_t f = 0; f < work.functions.size() && f < kReportedFunctions; ++f) {
            const WorkPart& part = work.functions[f];
            table.rows.push_back({count.sides[s].name, part.function, part.library, SourceText(part),
                                  WorkText(part.perFrame, part.share)});
        }
        for (size_t e = 0; e < work.entryPoints.size() && e < kReportedFunctions; ++e) {
            const WorkPart& part = work.entryPoints[e];
            // The empty source keeps the row at five cells, in line with the headings.
            table.rows.push_back({count.sides[s].name, "below " + part.function, part.library, "",
                                  WorkText(part.perFrame, part.share)});
        }
    }
    return table;
}

WorkTable BuildsTable(const Count& count, const CountedTestFigures& test)
{
    const std::string name = test.test.name;
    WorkTable table{"builds-" + name, name + ": build against build, where the work moved",
                    {"Side", "Against", "Work per frame", "Library or function", "Its change per frame"},
                    {false, false, true, false, true},
                    {}};
    // Each pair of builds gives a row with its total, then one for each part that moved. A total
    // leaves the part's columns empty and a part leaves the total's, so both kinds keep five
    // cells.
    for (const BuildAgainstBuild& build : test.builds) {
        const std::string side = count.sides[build.side].name, against = count.sides[build.against].name;
        table.rows.push_back({side, against,
                              InstructionsText(build.change.before) + " -> " + InstructionsText(build.change.after) +
                                  " (" + CountChangePercentText(build.change.percent) + ")",
                              "", ""});
        // Libraries first, then functions. The list holds pointers because a list of the vectors
        // themselves would copy them.
        for (const std::vector<PartChange>* parts : {&build.change.moved.libraries, &build.change.moved.functions})
            for (const PartChange& part : *parts)
                table.rows.push_back({side, against, "", PartName(part.function, part.library),
                                      PartChangeAmountText(part)});
    }
    return table;
}

}  // namespace

// Tables come test by test, and a test with no builds to compare gets no builds table. An id is
// the kind of table and the test's name, so ids differ on a page as long as the names do.
std::vector<WorkTable> WorkTables(const Count& count, const std::vector<CountedTestFigures>& figures)
{
    std::vector<WorkTable> tables;
    for (const CountedTestFigures& test : figures) {
        tables.push_back(LibrariesTable(count, test));
        tables.push_back(FunctionsTable(count, test));
        if (!test.builds.empty())
            tables.push_back(BuildsTable(count, test));
    }
    return tables;
}

std::string WorkTableMarkdown(const WorkTable& table)
{
    std::ostringstream md;
    md << "**" << MarkdownCell(table.caption) << "**\n\n|";
    for (const std::string& heading : table.headings)
        md << " " << MarkdownCell(heading) << " |";
    md << "\n|";
    // The colon marks the side a column is set to. A renderer takes the lines for a table only if
    // this row has as many cells as the headings, so numbers must be as long as headings.
    for (const bool number : table.numbers)
        md << (number ? "-----:|" : ":-----|");
    md << "\n";
    for (const std::vector<std::string>& row : table.rows) {
        md << "|";
        for (const std::string& cell : row)
            md << " " << MarkdownCell(cell) << " |";
        md << "\n";
    }
    return md.str();
}

// The caption comes straight after the opening tag, where HTML requires it. No row may be longer
// than numbers, which is read by column without a check.
std::string WorkTableHtml(const WorkTable& table)
{
    std::ostringstream html;
    html << "<table id=\"" << HtmlText(table.id) << "\">\n<caption>" << HtmlText(table.caption) << "</caption>\n<tr>";
    for (const std::string& heading : table.headings)
        html << TableHeading(heading);
    html << "</tr>\n";
    for (const std::vector<std::string>& row : table.rows) {
        html << "<tr>";
        for (size_t c = 0; c < row.size(); ++c)
            html << TableCell(row[c], table.numbers[c]);
        html << "</tr>\n";
    }
    html << "</table>\n";
    return html.str();
}

ordered_json WorkChartData(const Count& count, const std::vector<CountedTestFigures>& figures)
{
    // Made an array at the start, so that no tests gives [] and not null.
    ordered_json tests = ordered_json::array();
    for (const CountedTestFigures& test : figures) {
        ordered_json sides = ordered_json::array();
        for (const Side& side : count.sides)
            sides.push_back(side.name);
        const std::vector<std::string> tabled = TabledLibraries(test);
        ordered_json libraries = ordered_json::array();
        for (size_t l = 0; l <= tabled.size(); ++l) {
            // One value for each side, in the order of the sides' names: 2,500,000 instructions
            // per frame become 2.5.
            ordered_json millions = ordered_json::array();
            for (const CountedSideFigures& side : test.sides)
                millions.push_back(side.work.libraries.empty()
                                       ? ordered_json(nullptr)
                                       : ordered_json(GroupedLibraries(side.work, tabled)[l].perFrame / 1e6));
            // Braced pairs that each begin with a string are read by nlohmann as an object, not as
            // an array.
            libraries.push_back({{"label", l < tabled.size() ? tabled[l] : kOtherLibraries}, {"data", millions}});
        }
        tests.push_back({{"name", test.test.name}, {"sides", sides}, {"libraries", libraries}});
    }
    return tests;
}
