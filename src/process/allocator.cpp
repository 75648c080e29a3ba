/*
 * Tunes glibc's malloc to keep freed memory, and checks the effect by comparing the heap's end,
 * sbrk(0), before and after freeing a batch of blocks.
 */
#include "process/allocator.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

AllocatorPolicy ApplyAllocatorPolicy(AllocatorPolicy policy)
{
    if (policy == AllocatorPolicy::kSystem)
        return policy;
    // mallopt returns 1 on success.
    const bool kept = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptTrimThreshold)) == 1 &&
                      mallopt(M_TOP_PAD, static_cast<int>(kKeptTopPad)) == 1;
    return kept ? policy : AllocatorPolicy::kSystem;
}

bool FreedMemoryStaysWithTheProcess()
{
    std::vector<void*> blocks;
    for (int i = 0; i < 256; ++i)
        blocks.push_back(std::malloc(32 * 1024));
    const void* grown = sbrk(0);
    // Newest first, so free space gathers at the heap's top, the only part trimming can lower.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        std::free(*it);
    return sbrk(0) == grown;
}

const char* AllocatorPolicyName(AllocatorPolicy policy)
{
    return policy == AllocatorPolicy::kSystem ? "system" : "keep-freed-memory";
}
