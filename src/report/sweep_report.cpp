/*
 * Lays out a sweep as one block per test: a right-aligned table with a row per sprite count, then
 * two lines of derived figures per side. The sides' order ties it together, since headings, rates
 * and side summaries are all read by the same index.
 */
#include "report/sweep_report.h"

#include "report/wording.h"
#include "tables/tests.h"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <vector>

namespace {

std::string Rate(double rate)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << rate;
    return text.str();
}

size_t ColumnWidth(const std::string& heading)
{
    // "SDL fps" takes 7 columns and 2 more make 9, so the minimum of 12 applies; a heading of 15
    // columns gets 17. Rows call this with the same heading, which keeps them under it.
    return std::max<size_t>(12, DisplayWidth(heading) + 2);
}

}  // namespace

void WriteSweepReport(std::ostream& out, const SweepSummary& sweep)
{
    if (sweep.interrupted)
        out << "Interrupted: the figures below count only the points that completed." << std::endl << std::endl;
    for (const SweepTestSummary& test : sweep.tests) {
        out << test.test.heading << std::endl;
        // Each column is 12 wide, or as wide as its heading and two spaces
        // where a build's name is longer.
        std::vector<std::string> headings;
        for (const Side& side : sweep.sides)
            headings.push_back(side.name + " fps");
        out << Padded("sprites", 9, true);
        for (const std::string& heading : headings)
            out << Padded(heading, ColumnWidth(heading), true);
        out << std::endl;
        for (const SweepPointSummary& point : test.points) {
            out << Padded(std::to_string(point.sprites), 9, true);
            // A point may hold fewer rates than there are sides, but not more, or headings would
            // be read past its end.
            for (size_t side = 0; side < point.framesPerSecond.size(); ++side)
                out << Padded(Rate(point.framesPerSecond[side]), ColumnWidth(headings[side]), true);
            out << std::endl;
        }
        for (size_t side = 0; side < sweep.sides.size(); ++side) {
            // test.sides needs an entry for every side of the sweep, in the same order.
            const SweepSideSummary& figures = test.sides[side];
            const std::string name = PaddedSideName(sweep.sides[side], sweep.sides);
            std::ostringstream slopeText;
            // The slope is optional, and reading it when absent would be undefined, so the line
            // gives the reason instead.
            if (figures.slope)
                slopeText << std::fixed << std::setprecision(2) << *figures.slope;
            else
                slopeText << "none (too few points)";
            out << name << " slope of log fps against log sprites: " << slopeText.str() << std::endl;
            out << name << " sprites held at 60 fps: " << CountAtRateText(figures.at60)
                << "; at 30 fps: " << CountAtRateText(figures.at30) << std::endl;
        }
        out << std::endl;
    }
}
