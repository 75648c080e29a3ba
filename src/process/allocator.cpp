#include "process/allocator.h"

#include <malloc.h>

AllocatorPolicy ApplyAllocatorPolicy(AllocatorPolicy policy)
{
    if (policy == AllocatorPolicy::kSystem)
        return policy;
    // mallopt returns 1 on success.
    const bool kept = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptTrimThreshold)) == 1 &&
                      mallopt(M_TOP_PAD, static_cast<int>(kKeptTopPad)) == 1;
    return kept ? policy : AllocatorPolicy::kSystem;
}

const char* AllocatorPolicyName(AllocatorPolicy policy)
{
    return policy == AllocatorPolicy::kSystem ? "system" : "keep-freed-memory";
}
