// The allocator keeps freed memory for the trials: a block freed at the top
// of the heap stays with the process instead of going back to the system
// and being faulted in again at the next frame.

#include "process/allocator.h"
#include "support.h"

#include <gtest/gtest.h>

namespace {

TEST(Allocator, FreedMemoryStaysWithTheProcessOnceKept)
{
#ifdef BENCH_SANITIZED
    GTEST_SKIP() << "the sanitiser's allocator takes no settings";
#endif
    // As the system sets it, the 8 MB go back as soon as they are free.
    EXPECT_FALSE(FreedMemoryStaysWithTheProcess());
    ASSERT_EQ(ApplyAllocatorPolicy(AllocatorPolicy::kKeepFreedMemory), AllocatorPolicy::kKeepFreedMemory);
    EXPECT_TRUE(FreedMemoryStaysWithTheProcess());
    EXPECT_EQ(ApplyAllocatorPolicy(AllocatorPolicy::kSystem), AllocatorPolicy::kSystem);
}

// The policy in force is in the environment, with what it does in the
// program's own process (measured there, so a policy named but never
// applied shows), and the option leaves the allocator as it was.
TEST(Allocator, TheEnvironmentRecordsThePolicyInForce)
{
    const struct {
        std::vector<std::string> arguments;
        const char* line;
        const char* freed;
    } cases[] = {
        {{"--env"}, "allocator: keep-freed-memory\n", "freed_memory: kept\n"},
        {{"--env", "--system-allocator"}, "allocator: system\n", "freed_memory: returned\n"},
    };
    for (const auto& c : cases) {
        ProgramCall call;
        call.arguments = c.arguments;
        call.timeLimitSeconds = 30;
        const ProgramRun run = RunProgram(call);
        EXPECT_EQ(run.status, 0) << run.errors;
#ifdef BENCH_SANITIZED
        EXPECT_NE(run.output.find("allocator: system\n"), std::string::npos) << run.output;
#else
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.freed), std::string::npos) << run.output;
#endif
    }
}

}  // namespace
