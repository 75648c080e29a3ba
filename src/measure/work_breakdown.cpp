/*
 * Turns cache event counts into a cycle estimate, and sorts and trims a breakdown's lists.
 */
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

// With 1000 accesses, 100 first-level misses and 10 last-level ones: 900 * 1 + 90 * 5 + 10 * 35 =
// 1700. Each level's misses must not exceed the count before it, or the unsigned subtraction
// wraps.
unsigned long long EstimatedCycles(const CacheEvents& e)
{
    const unsigned long long accesses = e.ir + e.dr + e.dw;
    const unsigned long long firstLevelMisses = e.i1mr + e.d1mr + e.d1mw;
    const unsigned long long ram = e.ilmr + e.dlmr + e.dlmw;
    return kL1HitCycles * (accesses - firstLevelMisses) + kLastLevelHitCycles * (firstLevelMisses - ram) +
           kRamAccessCycles * ram;
}

void RankWork(WorkBreakdown& breakdown)
{
    SortCostliestFirst(breakdown.libraries);
    SortCostliestFirst(breakdown.functions);
    // The tail is added up after sorting and before the resize discards it.
    for (size_t f = kBreakdownFunctions; f < breakdown.functions.size(); ++f) {
        breakdown.otherFunctions += breakdown.functions[f].instructions;
        breakdown.otherFunctionsCycles += breakdown.functions[f].cycles;
    }
    if (breakdown.functions.size() > kBreakdownFunctions)
        breakdown.functions.resize(kBreakdownFunctions);
    SortCostliestFirst(breakdown.entryPoints);
    if (breakdown.entryPoints.size() > kBreakdownEntryPoints)
        breakdown.entryPoints.resize(kBreakdownEntryPoints);
}
