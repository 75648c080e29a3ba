// Callgrind's file read into where the work went: each object's own work,
// the costliest functions, the work below each library function the
// program called (through its linkage stubs too), and a file that cannot be
// read or does not add up refused with its reason.

#include "measure/callgrind_profile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// The runner's frame calls SDL_UpperBlit directly, a function of its own,
// and rotozoomSurface through a stub with no file; SDL calls memcpy. Names
// are compressed as callgrind writes them, positions relative (memcpy's
// second line above its first), and a call into the caller's own object
// names none (no cob=), even after a call into another.
const char* kProfile = R"(# callgrind format
version: 1
creator: callgrind-3.19.0
positions: line
events: Ir
summary: 181

ob=(1) /bench/runner
fl=(1) main.cpp
fn=(1) DrawFrame
10 5
+2 7
cob=(2) /usr/lib/libSDL-1.2.so.0.11.4
cfi=(2) ???
cfn=(2) SDL_UpperBlit
calls=4 0
* 100
cfn=(6) DrawSprites
calls=1 30
+1 9
cob=(3) ???
cfn=(3) 0x0000000000001000
calls=2 0
* 60

fn=(6)
30 9

ob=(2)
fl=(2)
fn=(2)
0 70
cob=(4) /usr/lib/libc.so.6
cfi=(3) memmove.S
cfn=(4) memcpy
calls=4 0
0 30

ob=(3)
fl=(2)
fn=(3)
0 2
cob=(5) /usr/lib/libSDL_gfx.so.15.9.1
cfi=(4) rotozoom.c
cfn=(5) rotozoomSurface
calls=2 0
0 58

ob=(5)
fl=(4)
fn=(5)
40 8
fi=(5) inline.h
7 50

ob=(4)
fl=(3)
fn=(4)
12 10
-4 20

totals: 181
)";

std::optional<WorkBreakdown> Read(const std::string& text, std::string& error)
{
    std::istringstream file(text);
    return ReadCallgrindProfile(file, "/bench/./runner", error);
}

std::string Replaced(std::string text, const std::string& what, const std::string& with)
{
    text.replace(text.find(what), what.size(), with);
    return text;
}

std::string ReplacedEverywhere(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

TEST(CallgrindProfile, EachLibraryFunctionAndEntryPointFromOneFile)
{
    std::string error;
    const std::optional<WorkBreakdown> breakdown = Read(kProfile, error);
    ASSERT_TRUE(breakdown) << error;
    EXPECT_EQ(breakdown->instructions, 181u);

    std::vector<std::tuple<std::string, std::string, bool, unsigned long long>> libraries;
    for (const LibraryWork& library : breakdown->libraries)
        libraries.emplace_back(library.name, library.file, library.program, library.instructions);
    const decltype(libraries) expectedLibraries = {
        {"libSDL-1.2", "/usr/lib/libSDL-1.2.so.0.11.4", false, 70},
        {"libSDL_gfx", "/usr/lib/libSDL_gfx.so.15.9.1", false, 58},
        {"libc", "/usr/lib/libc.so.6", false, 30},
        {"runner", "/bench/runner", true, 21},
        {"run-time code", "???", false, 2},
    };
    EXPECT_EQ(libraries, expectedLibraries);

    std::vector<std::tuple<std::string, std::string, std::string, int, unsigned long long>> functions;
    for (const FunctionWork& function : breakdown->functions)
        functions.emplace_back(function.function, function.library, function.source, function.line,
                               function.instructions);
    const decltype(functions) expectedFunctions = {
        {"SDL_UpperBlit", "libSDL-1.2", "", 0, 70},
        {"rotozoomSurface", "libSDL_gfx", "inline.h", 7, 58},
        {"memcpy", "libc", "memmove.S", 8, 30},
        {"DrawFrame", "runner", "main.cpp", 12, 12},
        {"DrawSprites", "runner", "main.cpp", 30, 9},
        {"0x0000000000001000", "run-time code", "", 0, 2},
    };
    EXPECT_EQ(functions, expectedFunctions);
    EXPECT_EQ(breakdown->otherFunctions, 0u);

    // The program's calls into the libraries, not into its own code.
    std::vector<std::tuple<std::string, std::string, unsigned long long, unsigned long long>> entries;
    for (const FunctionWork& entry : breakdown->entryPoints)
        entries.emplace_back(entry.function, entry.library, entry.calls, entry.instructions);
    const decltype(entries) expectedEntries = {
        {"SDL_UpperBlit", "libSDL-1.2", 4, 100},
        {"rotozoomSurface", "libSDL_gfx", 2, 58},
    };
    EXPECT_EQ(entries, expectedEntries);
}

TEST(CallgrindProfile, AFileThatCannotBeReadOrDoesNotAddUpIsRefused)
{
    const struct {
        std::string what, with, says;
    } cases[] = {
        // Its parts above its total, then short of it: work missing from the breakdown.
        {"totals: 181", "totals: 180", "does not add up: its parts come to 181 instructions, its total to 180"},
        {"totals: 181", "totals: 182", "does not add up: its parts come to 181 instructions, its total to 182"},
        {"totals: 181\n", "", "states no total"},
        {"fn=(4)\n", "fn=(9)\n", "cannot be read at its line 58: fn=(9)"},
        {"12 10", "1x2 10", "cannot be read at its line 59: 1x2 10"},
        {"events: Ir", "events: Ir Dr", "events other than instructions alone or with its cache simulation (Ir Dr)"},
        {"positions: line", "positions: instr line", "by instr line, not by line"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Read(Replaced(kProfile, c.what, c.with), error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(CallgrindProfile, ALibraryIsNamedByItsFilesStem)
{
    const struct {
        const char* file;
        const char* name;
    } cases[] = {
        {"/usr/lib/x86_64-linux-gnu/libSDL-1.2.so.0.11.4", "libSDL-1.2"},
        {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "swrast_dri"},
        {"/work/build/sdl-sfml-side", "sdl-sfml-side"},
        {"???", "run-time code"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibraryNameOf(c.file), c.name);
}

// A frame's files, each naming its objects and functions afresh as
// callgrind's dumps do, read as one: every part's work summed, the entry
// points' calls too.
TEST(CallgrindProfile, SeveralFramesFilesAddUpToOneBreakdown)
{
    const std::string folder = testing::TempDir() + "/frames-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::vector<std::string> files = {folder + "/count.1", folder + "/count.2"};
    // The second frame names its objects with other ids, its memcpy twice
    // as dear.
    const std::string second =
        ReplacedEverywhere(Replaced(Replaced(kProfile, "12 10\n-4 20", "12 20\n-4 40"), "totals: 181", "totals: 211"), "(4)", "(7)");
    std::ofstream(files[0]) << kProfile;
    std::ofstream(files[1]) << second;
    std::string error;
    const std::optional<WorkBreakdown> both = ReadCallgrindProfiles(files, "/bench/./runner", error);
    ASSERT_TRUE(both) << error;
    EXPECT_EQ(both->instructions, 392u);
    std::map<std::string, unsigned long long> libraries;
    for (const LibraryWork& library : both->libraries)
        libraries[library.name] = library.instructions;
    const std::map<std::string, unsigned long long> expected = {
        {"libSDL-1.2", 140}, {"libSDL_gfx", 116}, {"libc", 90}, {"runner", 42}, {"run-time code", 4}};
    EXPECT_EQ(libraries, expected);
    ASSERT_FALSE(both->entryPoints.empty());
    EXPECT_EQ(both->entryPoints[0].function, "SDL_UpperBlit");
    EXPECT_EQ(both->entryPoints[0].calls, 8u);
    EXPECT_EQ(both->entryPoints[0].instructions, 200u);

    // A frame callgrind wrote no file of is no breakdown, and says which.
    EXPECT_FALSE(ReadCallgrindProfiles({files[0], folder + "/count.3"}, "/bench/./runner", error));
    EXPECT_EQ(error, "callgrind wrote no file count.3");
    std::filesystem::remove_all(folder);
}

// With callgrind's cache simulation each line carries nine events; each
// part's estimated cycles are its first-level hits, 5 per last-level hit
// and 35 per access to RAM, and they add up as the instructions do.
TEST(CallgrindProfile, TheCacheSimulationsEventsGiveEachPartsEstimatedCycles)
{
    const struct {
        CacheEvents events;
        unsigned long long cycles;
    } estimates[] = {
        {{100, 0, 0, 0, 0, 0, 0, 0, 0}, 100},
        // 160 accesses, 20 missing the first level, 4 of them RAM's too.
        {{100, 50, 10, 5, 10, 5, 1, 2, 1}, 140 + 5 * 16 + 35 * 4},
        {{10, 0, 0, 10, 0, 0, 10, 0, 0}, 350},
    };
    for (const auto& e : estimates)
        EXPECT_EQ(EstimatedCycles(e.events), e.cycles);

    const std::string profile = R"(# callgrind format
version: 1
positions: line
events: Ir Dr Dw I1mr D1mr D1mw ILmr DLmr DLmw

ob=(1) /bench/runner
fl=(1) main.cpp
fn=(1) DrawFrame
10 5 2
cob=(2) /usr/lib/libSDL-1.2.so.0
cfi=(2) ???
cfn=(2) SDL_UpperBlit
calls=1 0
* 100 50 10 5 10 5 1 2 1

ob=(2)
fl=(2)
fn=(2)
0 100 50 10 5 10 5 1 2 1

totals: 105 52 10 5 10 5 1 2 1
)";
    std::string error;
    const std::optional<WorkBreakdown> breakdown = Read(profile, error);
    ASSERT_TRUE(breakdown) << error;
    EXPECT_EQ(breakdown->instructions, 105u);
    EXPECT_EQ(breakdown->cycles, 360u + 7);
    std::map<std::string, std::pair<unsigned long long, unsigned long long>> libraries;
    for (const LibraryWork& library : breakdown->libraries)
        libraries[library.name] = {library.instructions, library.cycles};
    const decltype(libraries) expected = {{"libSDL-1.2", {100, 360}}, {"runner", {5, 7}}};
    EXPECT_EQ(libraries, expected);
    ASSERT_EQ(breakdown->functions.size(), 2u);
    EXPECT_EQ(breakdown->functions[0].cycles, 360u);
    ASSERT_EQ(breakdown->entryPoints.size(), 1u);
    EXPECT_EQ(breakdown->entryPoints[0].cycles, 360u);

    EXPECT_FALSE(Read(Replaced(profile, "totals: 105 52 10 5 10 5 1 2 1", "totals: 105 52 10 5 10 5 1 2 2"), error));
    EXPECT_EQ(error, "callgrind's file does not add up: its parts come to 367 estimated cycles, its total to 397");
}
