/*
 * Turns raw counts into figures per frame, test by test. Each side is divided by its frames first,
 * then set against the first side as a share, and last against the first side that draws through
 * the same library. Entries are kept by position throughout, so a failed count leaves an empty
 * entry instead of moving the sides after it.
 */
#include "analyse/count_figures.h"

namespace {

// Each side after the first of its library, against that first one.
std::vector<BuildAgainstBuild> BuildsAgainstBuilds(const std::vector<Side>& sides,
                                                   const std::vector<CountedSideFigures>& figures, double noisePercent)
{
    // Positions in sides and figures must match, with a figure for every side.
    std::vector<BuildAgainstBuild> builds;
    for (size_t s = 1; s < sides.size(); ++s) {
        // Finds the earliest side with this library. For libraries A, B, A, A, sides 2 and 3 are
        // both set against side 0, and side 1 against none.
        size_t first = 0;
        while (first < s && sides[first].library != sides[s].library)
            ++first;
        if (first == s || !figures[first].instructionsPerFrame || !figures[s].instructionsPerFrame)
            continue;
        builds.push_back({s, first,
                          CountChangeBetween(sides[s].name, *figures[first].instructionsPerFrame,
                                             *figures[s].instructionsPerFrame, noisePercent, figures[first].work,
                                             figures[s].work)});
    }
    return builds;
}

}  // namespace

std::vector<CountedTestFigures> CountFigures(const Count& count, double noisePercent)
{
    std::vector<CountedTestFigures> figures;
    for (const TestCount& test : count.tests) {
        CountedTestFigures& out = figures.emplace_back();
        out.test = test.test;
        for (const SideCount& side : test.sides) {
            CountedSideFigures& sideOut = out.sides.emplace_back();
            // Without frames there is nothing to divide by, and the figures stay empty.
            if (side.frames > 0) {
                sideOut.instructionsPerFrame = static_cast<double>(side.instructions) / side.frames;
                sideOut.work = WorkFiguresOf(side.breakdown, side.frames);
                if (count.cyclesEstimated)
                    sideOut.cyclesPerFrame = static_cast<double>(side.cycles) / side.frames;
            }
        }
        // A first side without a figure leaves every share empty. With 2,000,000 instructions per
        // frame there, 3,000,000 on another side gives 1.5.
        const std::optional<double> first = out.sides.empty() ? std::nullopt : out.sides.front().instructionsPerFrame;
        const std::optional<double> firstCycles = out.sides.empty() ? std::nullopt : out.sides.front().cyclesPerFrame;
        for (size_t s = 1; s < out.sides.size(); ++s) {
            if (first && out.sides[s].instructionsPerFrame)
                out.sides[s].shareOfFirst = *out.sides[s].instructionsPerFrame / *first;
            if (firstCycles && out.sides[s].cyclesPerFrame)
                out.sides[s].cyclesShareOfFirst = *out.sides[s].cyclesPerFrame / *firstCycles;
        }
        out.builds = BuildsAgainstBuilds(count.sides, out.sides, noisePercent);
    }
    return figures;
}
