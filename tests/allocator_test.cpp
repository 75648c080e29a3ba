// The allocator keeps freed memory for the trials: a block freed at the top
// of the heap stays with the process instead of going back to the system
// and being faulted in again at the next frame.

#include "process/allocator.h"
#include "support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// How far the heap's top moves when a frame's worth of small blocks (each
// below the size the allocator maps on its own) is taken and freed again.
std::intptr_t HeapShrinkAfterAFrame()
{
    std::vector<void*> blocks;
    for (int i = 0; i < 256; ++i)
        blocks.push_back(std::malloc(32 * 1024));
    const auto grown = reinterpret_cast<std::intptr_t>(sbrk(0));
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        std::free(*it);
    return grown - reinterpret_cast<std::intptr_t>(sbrk(0));
}

TEST(Allocator, FreedMemoryStaysWithTheProcessOnceKept)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitiser's allocator takes no settings";
#endif
    // As the system sets it, most of the 8 MB go back as soon as they are free.
    EXPECT_GT(HeapShrinkAfterAFrame(), 1 << 20);
    ASSERT_EQ(ApplyAllocatorPolicy(AllocatorPolicy::kKeepFreedMemory), AllocatorPolicy::kKeepFreedMemory);
    EXPECT_EQ(HeapShrinkAfterAFrame(), 0);
    EXPECT_EQ(ApplyAllocatorPolicy(AllocatorPolicy::kSystem), AllocatorPolicy::kSystem);
}

// The policy in force is in the environment, and the option leaves the
// allocator as it was.
TEST(Allocator, TheEnvironmentRecordsThePolicyInForce)
{
    const struct {
        std::vector<std::string> arguments;
        const char* line;
    } cases[] = {
        {{"--env"}, "allocator: keep-freed-memory\n"},
        {{"--env", "--system-allocator"}, "allocator: system\n"},
    };
    for (const auto& c : cases) {
        ProgramCall call;
        call.arguments = c.arguments;
        call.timeLimitSeconds = 30;
        const ProgramRun run = RunProgram(call);
        EXPECT_EQ(run.status, 0) << run.errors;
#ifdef __SANITIZE_ADDRESS__
        EXPECT_NE(run.output.find("allocator: system\n"), std::string::npos) << run.output;
#else
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
#endif
    }
}

}  // namespace
