#include "measure/work_breakdown.h"

#include <algorithm>

namespace {

template <typename Work>
void SortCostliestFirst(std::vector<Work>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const Work& a, const Work& b) { return a.instructions > b.instructions; });
}

}  // namespace

void RankWork(WorkBreakdown& breakdown)
{
    SortCostliestFirst(breakdown.libraries);
    SortCostliestFirst(breakdown.functions);
    for (size_t f = kBreakdownFunctions; f < breakdown.functions.size(); ++f)
        breakdown.otherFunctions += breakdown.functions[f].instructions;
    if (breakdown.functions.size() > kBreakdownFunctions)
        breakdown.functions.resize(kBreakdownFunctions);
    SortCostliestFirst(breakdown.entryPoints);
    if (breakdown.entryPoints.size() > kBreakdownEntryPoints)
        breakdown.entryPoints.resize(kBreakdownEntryPoints);
}
