/*
 * Divides each side's instructions by its frames, then by the first side's result: 300 against 200
 * per frame gives a share of 1.5.
 */
#include "analyse/count_figures.h"

std::vector<CountedTestFigures> CountFigures(const Count& count)
{
    std::vector<CountedTestFigures> figures;
    for (const TestCount& test : count.tests) {
        CountedTestFigures& out = figures.emplace_back();
        out.test = test.test;
        for (const SideCount& side : test.sides) {
            CountedSideFigures& sideOut = out.sides.emplace_back();
            // Without frames the figure stays empty, and so does each share that would need it.
            if (side.frames > 0)
                sideOut.instructionsPerFrame = static_cast<double>(side.instructions) / side.frames;
        }
        const std::optional<double> first = out.sides.empty() ? std::nullopt : out.sides.front().instructionsPerFrame;
        for (size_t s = 1; s < out.sides.size(); ++s)
            if (first && out.sides[s].instructionsPerFrame)
                out.sides[s].shareOfFirst = *out.sides[s].instructionsPerFrame / *first;
    }
    return figures;
}
