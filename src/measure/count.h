#pragma once

// Counted work (--count instructions): each side of each selected test drawn
// once for a fixed number of frames in a process of its own under
// Valgrind's callgrind, which counts the instructions every thread of that
// process executes in those frames. Raw counts, nothing derived.

#include "measure/plan.h"
#include "measure/steady_frames.h"
#include "measure/work_breakdown.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the count of one side's frames gave.
struct SideCount {
    int frames = 0;                       // counted steady; 0 where the count failed
    unsigned long long instructions = 0;  // in those frames
    std::string failure;                  // why it failed, in one line; empty where it did not
    WorkBreakdown breakdown;              // where they went; its parts add up to instructions
    bool reached = true;                  // false where a stop request came before it started
    std::vector<OneTimeWork> oneTime = {};  // the counted frames left out, their one-time work named
    unsigned long long cycles = 0;  // estimated in the frames counted, where the caches were simulated
};

struct TestCount {
    TestRow test;
    std::vector<SideCount> sides;  // by position in the plan's sides
};

struct Count {
    std::vector<Side> sides;
    std::vector<TestCount> tests;
    int framesAsked = 0;
    double wallSeconds = 0;     // the whole count, from the first process's start to the last one's end
    bool interrupted = false;   // a stop request ended it: the counts that completed are kept
    std::string rasteriserThreads;  // LP_NUM_THREADS as the counted processes had it
    std::string shaderCacheDisabled;  // MESA_SHADER_CACHE_DISABLE as they had it
    bool xServerCounted = false;    // each side drew in a private X server whose work is among its parts
    bool cyclesEstimated = false;   // under callgrind's cache simulation, each figure's cycles estimated
};

// The temporary folder, as the tools the count runs take it: TMPDIR where
// it is set and not empty, else /tmp (TMP and TEMP are not looked at).
std::string TemporaryFolder(const char* tmpdir);

// A folder of a count's own for callgrind's files, made in the temporary
// folder; nullopt, with a one-line reason in error, where none can be made
// there.
std::optional<std::string> MakeCountFolder(std::string& error);

// A program (valgrind, Xvfb) as found on PATH; nullopt where it is not there.
std::optional<std::string> FindProgram(const std::string& name);

// What a count runs: valgrind, and Xvfb where the X server's work is
// counted too (empty where it is not).
struct CountTools {
    std::string valgrind, xvfb;
};

// The rasteriser's threads a count pins Mesa's llvmpipe to, unless
// LP_NUM_THREADS is set: so many, whatever the machine's CPUs, so that the
// frames' tiles are shared the same way on every machine.
constexpr int kCountedRasteriserThreads = 2;

// Unless MESA_SHADER_CACHE_DISABLE is set, a count keeps Mesa's shaders out
// of its disk cache: a library whose counted frames compile one (sdl12-compat
// over SDL2 does, a fifth of its sprite frames' work) then counts the same
// work whatever an earlier process left in the cache.
constexpr const char* kCountedShaderCacheDisabled = "true";

// Counts one side's frames of one test.
using SideCounter = std::function<SideCount(const Side& side, const TestRow& test)>;

// Counts every selected test on every side with countSide, as many at once
// as the program has CPUs (the counts do not depend on how fast they run),
// until a stop request. afterCount hears each count as it ends (its test
// and side positions). The count's Mesa settings are left to countSide's
// maker.
Count RunCount(const CountPlan& plan, const SideCounter& countSide,
               const std::function<void(size_t test, size_t side, const SideCount&)>& afterCount);

// The program's count: each side in a process of its own under callgrind,
// its files in a folder of the count's own, gone with it.
Count RunCount(const CountPlan& plan, const CountTools& tools,
               const std::function<void(size_t test, size_t side, const SideCount&)>& afterCount);
