/*
 * Flags each frame whose instruction count stands out from the lighter of its neighbours, and
 * names the library that grew most between the two.
 */
#include "measure/steady_frames.h"

#include <map>

namespace {

// The part whose work in frame rose most above the same part's in steady.
std::string MostRisenPart(const WorkBreakdown& frame, const WorkBreakdown& steady)
{
    // Summed by name, since entries that share a name count as one part.
    std::map<std::string, unsigned long long> before;
    for (const LibraryWork& library : steady.libraries)
        before[library.name] += library.instructions;
    std::map<std::string, unsigned long long> after;
    for (const LibraryWork& library : frame.libraries)
        after[library.name] += library.instructions;
    std::string most;
    unsigned long long rise = 0;
    for (const auto& [name, instructions] : after) {
        const unsigned long long was = before[name];
        if (instructions > was && instructions - was > rise) {
            rise = instructions - was;
            most = name;
        }
    }
    return most;
}

}  // namespace

std::vector<OneTimeWork> OneTimeWorkIn(const std::vector<WorkBreakdown>& frames)
{
    std::vector<OneTimeWork> found;
    for (size_t f = 0; f < frames.size(); ++f) {
        const WorkBreakdown* lighter = nullptr;
        // For the first frame f - 1 wraps to the largest size_t and fails the bounds check, like f
        // + 1 for the last.
        for (const size_t beside : {f - 1, f + 1})
            if (beside < frames.size() && (!lighter || frames[beside].instructions < lighter->instructions))
                lighter = &frames[beside];
        // With counts 100, 103, 210, 104, only frame 3 passes: 210 exceeds 103 * 1.05 = 108.15, so
        // 107 is recorded. A lone frame has no neighbour and is never flagged.
        if (lighter && static_cast<double>(frames[f].instructions) >
                           static_cast<double>(lighter->instructions) * (1 + kOneTimeWorkPercent / 100))
            found.push_back({static_cast<int>(f + 1), frames[f].instructions - lighter->instructions,
                             MostRisenPart(frames[f], *lighter)});
    }
    return found;
}
