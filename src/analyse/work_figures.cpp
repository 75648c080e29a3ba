/*
 * Brings counted instructions and cycles down to figures per frame and shares of the total, then
 * ranks the parts by how far their work moved between two such sets. The comparison uses the
 * figures per frame, so the two counts may cover different numbers of frames. Libraries and
 * functions are ranked separately, each list against its own largest change.
 */
#include "analyse/work_figures.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

WorkPart PartOf(const std::string& library, const std::string& function, unsigned long long instructions,
                unsigned long long total, int frames, unsigned long long cycles)
{
    // frames must be at least 1, which WorkFiguresOf ensures before any part is made. Dividing as
    // double keeps fractions: 5 instructions over 2 frames give 2.5.
    WorkPart part;
    part.cycles = cycles;
    part.cyclesPerFrame = static_cast<double>(cycles) / frames;
    part.library = library;
    part.function = function;
    part.instructions = instructions;
    part.perFrame = static_cast<double>(instructions) / frames;
    part.share = total > 0 ? static_cast<double>(instructions) / static_cast<double>(total) : 0;
    return part;
}

WorkPart FunctionPart(const FunctionWork& function, unsigned long long total, int frames)
{
    WorkPart part = PartOf(function.library, function.function, function.instructions, total, frames, function.cycles);
    part.file = function.source;
    part.line = function.line;
    part.calls = function.calls;
    return part;
}

// Each part's change, matched by library and function, largest first.
std::vector<PartChange> ChangesOf(const std::vector<WorkPart>& before, const std::vector<WorkPart>& after, size_t most)
{
    // A new entry starts with both figures at 0, so a part listed in only one count keeps 0 for
    // the other.
    std::map<std::pair<std::string, std::string>, PartChange> byPart;
    // The member pointer says which figure a list fills, so one loop body serves both counts.
    for (const auto& [parts, figure] : {std::pair{&before, &PartChange::before}, std::pair{&after, &PartChange::after}})
        for (const WorkPart& part : *parts) {
            PartChange& change = byPart[{part.library, part.function}];
            change.library = part.library;
            change.function = part.function;
            // Added rather than assigned, so entries sharing a library and function are summed.
            change.*figure += part.perFrame;
        }
    std::vector<PartChange> changes;
    for (auto& [key, change] : byPart) {
        change.change = change.after - change.before;
        // From 100 to 150 per frame is a change of 50 and 50 percent; a part new in the second
        // count has no percentage.
        if (change.before > 0)
            change.percent = change.change / change.before * 100;
        if (change.change != 0)
            changes.push_back(change);
    }
    // Ordered by size whatever the sign, so -300 comes before +200. Equal sizes keep the map's
    // order, by library and then function.
    std::stable_sort(changes.begin(), changes.end(), [](const PartChange& a, const PartChange& b) {
        return std::fabs(a.change) > std::fabs(b.change);
    });
    // A part that moved by less than a twentieth of the most is not where
    // the change went.
    const auto small = [&changes](const PartChange& c) { return std::fabs(c.change) * 20 < std::fabs(changes[0].change); };
    // With a largest change of 200, one of 9 is dropped and one of 10 stays. The first entry is
    // never small against itself, since zero changes were left out above, so it stays in place
    // while the others are compared with it.
    changes.erase(std::remove_if(changes.begin(), changes.end(), small), changes.end());
    if (changes.size() > most)
        changes.resize(most);
    return changes;
}

}  // namespace

WorkFigures WorkFiguresOf(const WorkBreakdown& breakdown, int frames)
{
    WorkFigures work;
    // Without a counted frame nothing can be given per frame, so the figures stay empty.
    if (frames < 1)
        return work;
    const unsigned long long total = breakdown.instructions;
    for (const LibraryWork& library : breakdown.libraries) {
        // The reference is used only until the next emplace_back, which may move the elements.
        WorkPart& part =
            work.libraries.emplace_back(PartOf(library.name, "", library.instructions, total, frames, library.cycles));
        part.file = library.file;
        part.program = library.program;
    }
    for (const FunctionWork& function : breakdown.functions)
        work.functions.push_back(FunctionPart(function, total, frames));
    work.otherFunctions = PartOf("", "", breakdown.otherFunctions, total, frames, breakdown.otherFunctionsCycles);
    for (const FunctionWork& entry : breakdown.entryPoints)
        work.entryPoints.push_back(FunctionPart(entry, total, frames));
    return work;
}

WorkMoved WorkMovedBetween(const WorkFigures& before, const WorkFigures& after)
{
    return {ChangesOf(before.libraries, after.libraries, kMovedLibraries),
            ChangesOf(before.functions, after.functions, kMovedFunctions)};
}
