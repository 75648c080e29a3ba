// Counted work (--count instructions): each side's frames counted under
// callgrind in a process of its own, the same count on every invocation,
// a side that crashes under it a failed count, and the errors refused
// before any window.

#include "analyse/count_figures.h"
#include "report/count_report.h"
#include "support.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

ProgramRun CountStaticText(const std::vector<std::string>& extra, const std::function<void(const WatchedProgram&)>& watch = {},
                           const std::vector<std::string>& environment = {})
{
    ProgramCall call;
    call.arguments = {"--tests", "static-text"};
    if (std::find(extra.begin(), extra.end(), "--count") == extra.end())
        call.arguments.insert(call.arguments.begin(), {"--count", "instructions"});
    if (std::find(extra.begin(), extra.end(), "--frames") == extra.end())
        call.arguments.insert(call.arguments.end(), {"--frames", "1"});
    call.arguments.insert(call.arguments.end(), extra.begin(), extra.end());
    call.input = Input::Closed;
    call.timeLimitSeconds = 240;
    call.watch = watch;
    call.environment = environment;
    return RunProgram(call);
}

// The first CPU this process may run on: a program pinned to it alone
// runs as it would on a machine of one CPU.
int FirstCpu()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    int first = 0;
    while (first < CPU_SETSIZE - 1 && !CPU_ISSET(first, &cpus))
        ++first;
    return first;
}

}  // namespace

// The folder a count's files go in is the one its tools take: an empty
// TMPDIR is unset, and TMP is not TMPDIR.
TEST(CountOptions, TheTemporaryFolderIsTmpdirWhereItIsGiven)
{
    const struct {
        const char* tmpdir;
        const char* folder;
    } cases[] = {{nullptr, "/tmp"}, {"", "/tmp"}, {"/var/tmp", "/var/tmp"}};
    for (const auto& c : cases)
        EXPECT_EQ(TemporaryFolder(c.tmpdir), c.folder) << (c.tmpdir ? c.tmpdir : "unset");
}

TEST(CountOptions, WhatCannotBeCountedIsOneLineAndStatusTwo)
{
    const struct {
        std::vector<std::string> arguments;
        std::string says;
        std::vector<std::string> environment = {};
    } cases[] = {
        {{"--count", "cache-misses"}, "--count: 'cache-misses' cannot be counted; 'instructions' or 'cycles' can"},
        {{"--count", "cycles", "--seconds", "1"}, "--count: --seconds only with --runs"},
        {{"--count"}, "--count"},
        {{"--frames", "3"}, "--frames: only with --count"},
        {{"--count", "instructions", "--frames", "0"}, "--frames"},
        {{"--count", "instructions", "--precision", "5"}, "--count: not with --precision"},
        {{"--count", "instructions", "--seconds", "1"}, "--count: --seconds only with --runs"},
        {{"--count", "instructions", "--runs", "2", "--csv", "x.csv"}, "--count: --csv of a count alone"},
        {{"--count", "instructions", "--sides", "sdl@/no/such/folder"}, "no such folder"},
        {{"--count-x-server"}, "--count-x-server: only with --count"},
        // No folder for callgrind's files: none there, a file, a folder
        // where none can be made.
        {{"--count", "instructions"},
         "--count: cannot make a folder for callgrind's files in /no/such/folder (TMPDIR): No such file or directory",
         {"TMPDIR=/no/such/folder"}},
        {{"--count", "instructions"}, "--count: cannot make a folder for callgrind's files in /dev/null (TMPDIR): ",
         {"TMPDIR=/dev/null"}},
        {{"--count", "instructions", "--runs", "2"},
         "--count: cannot make a folder for callgrind's files in /proc (TMPDIR): ",
         {"TMPDIR=/proc"}},
    };
    for (const auto& c : cases) {
        ProgramCall call;
        call.arguments = c.arguments;
        call.environment = c.environment;
        call.input = Input::Closed;
        const ProgramRun run = RunProgram(call);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_EQ(run.output, "") << c.says;
        const std::vector<std::string> lines = SplitLines(run.errors);
        ASSERT_EQ(lines.size(), 1u) << run.errors;
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    }
}

// Without Valgrind, the line says how to get it; no window opens and no
// file is left.
TEST(CountOptions, WithoutValgrindTheLineSaysHowToInstallIt)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::set<std::string> filesBefore = FilesIn(".");
    const int windowsBefore = CountViewableWindows();
    ProgramCall call;
    call.arguments = {"--count", "instructions", "--json", "count.json"};
    call.environment = {"PATH=/nonexistent"};
    call.input = Input::Closed;
    const ProgramRun run = RunProgram(call);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "sdl-sfml-bench: --count: valgrind is not installed (on Debian: sudo apt install valgrind)\n");
    EXPECT_EQ(CountViewableWindows(), windowsBefore);
    EXPECT_EQ(FilesIn("."), filesBefore);

    // Valgrind there, but no Xvfb to count the X server in.
    std::filesystem::create_directory("tools");
    std::filesystem::create_symlink(*FindProgram("valgrind"), "tools/valgrind");
    call.arguments.push_back("--count-x-server");
    call.environment = {"PATH=" + std::filesystem::absolute("tools").string()};
    const ProgramRun noServer = RunProgram(call);
    EXPECT_EQ(noServer.status, 2);
    EXPECT_EQ(noServer.errors,
              "sdl-sfml-bench: --count-x-server: Xvfb is not installed (on Debian: sudo apt install xvfb)\n");
    EXPECT_FALSE(std::filesystem::exists("count.json"));
}

// Counted twice, one invocation after the other, every side's count is the
// same to well within half a per cent, and the report, the JSON and the
// ratio all come from it. The history keeps each: the second count ends its
// test with each side's change since the first, within noise; a count of
// other frames has no earlier one to compare with.
TEST(Count, EachSidesWorkPerFrameIsTheSameOnEveryCount)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    std::vector<nlohmann::json> counts;
    std::vector<std::string> reports;
    for (const char* name : {"first.json", "second.json"}) {
        const ProgramRun run = CountStaticText({"--json", name, "--save", "h.db"});
        reports.push_back(run.output);
        ASSERT_EQ(run.status, 0) << run.errors;
        const nlohmann::json json = nlohmann::json::parse(ReadWholeFile(name));
        const nlohmann::json& test = json["tests"][0]["count"];
        const double sdl = test["sdl"]["instructions_per_frame"], sfml = test["sfml"]["instructions_per_frame"];
        EXPECT_EQ(test["sdl"]["frames"], 1);
        EXPECT_GT(sdl, 1e5);
        EXPECT_GT(sfml, 1e5);
        EXPECT_DOUBLE_EQ(test["sfml"]["share_of_first"].get<double>(), sfml / sdl);
        // Each side's count, where it went, then the share.
        const std::vector<std::string> lines = SplitLines(run.output);
        const auto heading = std::find(lines.begin(), lines.end(), "4/ Test : static text");
        ASSERT_GE(lines.end() - heading, 6) << run.output;
        EXPECT_EQ(heading[1], "SDL  does " + InstructionsText(sdl) + " instructions per frame (1 frame counted)");
        EXPECT_EQ(heading[3], "SFML does " + InstructionsText(sfml) + " instructions per frame (1 frame counted)");
        for (const std::string& where : {heading[2], heading[4]})
            EXPECT_TRUE(std::regex_match(where, std::regex("     in [^,]+ ([0-9]+|<1)%(, [^,]+ ([0-9]+|<1)%){2}"))) << where;
        EXPECT_EQ(heading[5], "--> SFML does " + std::to_string(std::lround(sfml / sdl * 100)) + "% of SDL's work per frame");
        // Its parts add up to each count, the side's own library called
        // from the program.
        for (const auto& [side, library] : {std::pair<const char*, const char*>{"sdl", "libSDL-1.2"}, {"sfml", "libsfml-graphics"}}) {
            const nlohmann::json& breakdown = test[side]["breakdown"];
            unsigned long long libraries = 0, functions = breakdown["other_functions"]["instructions"];
            for (const nlohmann::json& part : breakdown["libraries"])
                libraries += part["instructions"].get<unsigned long long>();
            for (const nlohmann::json& part : breakdown["functions"])
                functions += part["instructions"].get<unsigned long long>();
            EXPECT_EQ(libraries, test[side]["instructions"]) << side;
            EXPECT_EQ(functions, test[side]["instructions"]) << side;
            EXPECT_EQ(std::count_if(breakdown["libraries"].begin(), breakdown["libraries"].end(),
                                    [](const nlohmann::json& part) { return part["program"] == true; }),
                      1)
                << side;
            EXPECT_TRUE(std::any_of(breakdown["entry_points"].begin(), breakdown["entry_points"].end(),
                                    [&](const nlohmann::json& entry) { return entry["library"] == library; }))
                << side << ": " << breakdown["entry_points"].dump();
        }
        EXPECT_TRUE(std::regex_search(run.output, std::regex("the X server's work is not counted\\. The count took [0-9]")))
            << run.output;
        EXPECT_EQ(json["settings"]["frames"], 1);
        EXPECT_EQ(json["settings"]["rasteriser_threads"], "2");
        counts.push_back(test);
    }
    for (const char* side : {"sdl", "sfml"}) {
        const double first = counts[0][side]["instructions"], second = counts[1][side]["instructions"];
        EXPECT_NEAR(second / first, 1.0, 0.005) << side << ": " << first << " then " << second;
    }
    EXPECT_EQ(reports[0].find("    since "), std::string::npos) << reports[0];
    EXPECT_TRUE(std::regex_search(
        reports[1], std::regex("--> SFML does [0-9]+% of SDL's work per frame\n    since [-0-9: ]+:\n"
                               "      SDL  [0-9.]+ million -> [0-9.]+ million instructions per frame, [-+]0\\.00%: "
                               "within noise \\(below 0\\.5%\\)\n"
                               "      SFML [0-9.]+ million -> [0-9.]+ million instructions per frame, [-+]0\\.[0-4][0-9]%: "
                               "within noise \\(below 0\\.5%\\)\n\n")))
        << reports[1];
    // Of other frames, the same sides: no earlier count to compare with.
    // Every frame of the static text is the same frame, so the work per
    // frame holds: the frame before the counted ones, which compiles the
    // rasteriser's shaders and fills the glyph caches, is not among them.
    const ProgramRun otherFrames = CountStaticText({"--frames", "3", "--json", "three.json", "--save", "h.db"});
    ASSERT_EQ(otherFrames.status, 0) << otherFrames.errors;
    EXPECT_EQ(otherFrames.output.find("    since "), std::string::npos) << otherFrames.output;
    const nlohmann::json three = nlohmann::json::parse(ReadWholeFile("three.json"))["tests"][0]["count"];
    for (const char* side : {"sdl", "sfml"}) {
        const double one = counts[1][side]["instructions_per_frame"], each = three[side]["instructions_per_frame"];
        EXPECT_NEAR(each / one, 1.0, 0.005) << side << ": " << one << " counting 1 frame, " << each << " counting 3";
    }
    // Through another build of SDL (sdl12-compat, found first on the
    // user's library path), no earlier count either: the builds differ.
    const ProgramRun overCompat =
        CountStaticText({"--save", "h.db"}, {}, {"LD_LIBRARY_PATH=/usr/lib/x86_64-linux-gnu/sdl12-compat"});
    ASSERT_EQ(overCompat.status, 0) << overCompat.errors;
    EXPECT_EQ(overCompat.output.find("    since "), std::string::npos) << overCompat.output;
}

// SDL2's static text has llvmpipe compile a shader in its fourth counted
// frame: five frames leave it out, name it, and do per frame what three
// frames do, which never reach it.
TEST(Count, AOneTimeCompileIsLeftOutNamedAndTheWorkPerFrameHolds)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    std::vector<nlohmann::json> counts;
    for (const char* frames : {"3", "5"}) {
        const std::string json = std::string(frames) + ".json";
        const ProgramRun run = CountStaticText({"--sides", "sdl2", "--frames", frames, "--json", json, "--no-save"});
        ASSERT_EQ(run.status, 0) << run.errors;
        const nlohmann::json document = nlohmann::json::parse(ReadWholeFile(json));
        EXPECT_EQ(document["settings"]["one_time_work_percent"], 5.0);
        counts.push_back(document["tests"][0]["count"]["sdl2"]);
        if (counts.size() == 2) {
            EXPECT_TRUE(std::regex_search(run.output, std::regex(R"(\(4 frames counted, 1 left out\)\n.*\n +left out, )"
                                                                 R"(one-time work: frame 4 \+[0-9.]+ million \(libLLVM[^)]*\)\n)")))
                << run.output;
        }
    }
    EXPECT_EQ(counts[0]["frames"], 3);
    EXPECT_EQ(counts[0]["one_time_work"], nlohmann::json::array()) << counts[0]["one_time_work"].dump();
    EXPECT_EQ(counts[1]["frames"], 4);
    ASSERT_EQ(counts[1]["one_time_work"].size(), 1u) << counts[1]["one_time_work"].dump();
    const nlohmann::json& compile = counts[1]["one_time_work"][0];
    EXPECT_EQ(compile["frame"], 4);
    EXPECT_EQ(compile["library"].get<std::string>().rfind("libLLVM", 0), 0u) << compile.dump();
    // The compile is a frame's work again or more.
    EXPECT_GT(compile["instructions"].get<double>(), counts[0]["instructions_per_frame"].get<double>());
    const double three = counts[0]["instructions_per_frame"], five = counts[1]["instructions_per_frame"];
    EXPECT_NEAR(five / three, 1.0, 0.005) << three << " counting 3 frames, " << five << " counting 5";
}

// --count cycles counts the same instructions with the caches simulated,
// each figure beside its estimated cycles, the parts adding up to the
// side's; in the history it compares with another cycle count only.
TEST(Count, ACycleCountGivesEachFigureBesideItsEstimatedCycles)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    std::vector<ProgramRun> runs;
    for (const char* what : {"instructions", "cycles", "cycles"}) {
        runs.push_back(CountStaticText({"--sides", "sdl,sfml", "--count", what, "--json", std::string(what) + ".json",
                                        "--markdown", std::string(what) + ".md", "--save", "h.db"}));
        ASSERT_EQ(runs.back().status, 0) << runs.back().errors;
    }
    const nlohmann::json instructions = nlohmann::json::parse(ReadWholeFile("instructions.json"));
    const nlohmann::json cycles = nlohmann::json::parse(ReadWholeFile("cycles.json"));
    EXPECT_EQ(instructions["settings"]["count"], "instructions");
    EXPECT_FALSE(instructions["tests"][0]["count"]["sdl"].contains("estimated_cycles"));
    EXPECT_EQ(cycles["settings"]["count"], "cycles");
    EXPECT_EQ(cycles["settings"]["estimated_cycles"], nlohmann::json::parse(R"({"l1_hit":1,"last_level_hit":5,"ram_access":35})"));
    const nlohmann::json& sdl = cycles["tests"][0]["count"]["sdl"];
    // SDL 1.2's static text counts to the instruction, the caches
    // simulated or not.
    EXPECT_EQ(sdl["instructions"], instructions["tests"][0]["count"]["sdl"]["instructions"]);
    const unsigned long long total = sdl["estimated_cycles"];
    EXPECT_GT(total, sdl["instructions"].get<unsigned long long>());
    unsigned long long libraries = 0, functions = sdl["breakdown"]["other_functions"]["estimated_cycles"];
    for (const nlohmann::json& part : sdl["breakdown"]["libraries"])
        libraries += part["estimated_cycles"].get<unsigned long long>();
    for (const nlohmann::json& part : sdl["breakdown"]["functions"])
        functions += part["estimated_cycles"].get<unsigned long long>();
    EXPECT_EQ(libraries, total);
    EXPECT_EQ(functions, total);
    EXPECT_TRUE(std::regex_search(runs[1].output, std::regex(R"(\nSDL  does [0-9.]+ million instructions per frame, )"
                                                             R"([0-9.]+ million estimated cycles \(1 frame counted\)\n)"
                                                             R"(     in [^\n]+\n     estimated cycles in libSDL-1.2 [0-9]+%)")))
        << runs[1].output;
    EXPECT_NE(runs[1].output.find("; cycles estimated from callgrind's cache simulation as 1 per first-level hit, 5 per "
                                  "last-level hit and 35 per access to RAM."),
              std::string::npos)
        << runs[1].output;
    // The Markdown's table has both, the instruction count's instructions
    // alone.
    EXPECT_NE(ReadWholeFile("cycles.md").find("| Test | SDL instructions per frame | SFML instructions per frame | SFML's work, "
                                              "of SDL's | SDL estimated cycles per frame | SFML estimated cycles per frame "
                                              "| SFML's estimated cycles, of SDL's |\n|:-----|-----:|-----:|-----:|-----:|"
                                              "-----:|-----:|\n"),
              std::string::npos)
        << ReadWholeFile("cycles.md");
    EXPECT_EQ(ReadWholeFile("instructions.md").find("estimated cycles"), std::string::npos);
    // Its row holds the values, each share its own kind's.
    const nlohmann::json& sfml = cycles["tests"][0]["count"]["sfml"];
    const auto percent = [](double share) { return std::to_string(std::lround(share * 100)) + "%"; };
    const std::string row = "| static-text | " + InstructionsText(sdl["instructions_per_frame"].get<double>()) + " | " +
                            InstructionsText(sfml["instructions_per_frame"].get<double>()) + " | " +
                            percent(sfml["share_of_first"].get<double>()) + " | " +
                            InstructionsText(sdl["estimated_cycles_per_frame"].get<double>()) + " | " +
                            InstructionsText(sfml["estimated_cycles_per_frame"].get<double>()) + " | " +
                            percent(sfml["cycles_share_of_first"].get<double>()) + " |\n";
    EXPECT_NE(ReadWholeFile("cycles.md").find(row), std::string::npos) << row << ReadWholeFile("cycles.md");
    // Every part gives its estimated cycles per frame, as the side does.
    for (const nlohmann::json& part : sdl["breakdown"]["libraries"])
        EXPECT_EQ(part.value("estimated_cycles_per_frame", -1.0),
                  part["estimated_cycles"].get<double>() / sdl["frames"].get<double>())
            << part;
    EXPECT_NEAR(cycles["tests"][0]["count"]["sfml"]["cycles_share_of_first"].get<double>(),
                cycles["tests"][0]["count"]["sfml"]["estimated_cycles_per_frame"].get<double>() /
                    sdl["estimated_cycles_per_frame"].get<double>(),
                1e-12);
    // The instruction count before it is not its earlier one; the cycle
    // count is the next one's.
    EXPECT_EQ(runs[1].output.find("    since "), std::string::npos) << runs[1].output;
    EXPECT_NE(runs[2].output.find("    since "), std::string::npos) << runs[2].output;
    // Beside the change in instructions since, the change in estimated cycles.
    EXPECT_TRUE(std::regex_search(runs[2].output, std::regex(R"(\n      SDL  [^\n]+ instructions per frame, [^\n]+\n)"
                                                             R"( {11}[0-9.]+ million -> [0-9.]+ million estimated )"
                                                             R"(cycles per frame, [+-][0-9.]+%\n)")))
        << runs[2].output;
}

// sdl12-compat's counted sprite frames compile shaders of llvmpipe's: the
// count is the same with Mesa's disk cache cold and with it warm from the
// counts before, whose processes would have left those shaders there (it
// takes two to leave them all).
TEST(Count, AShaderCompiledInTheCountedFramesCountsTheSameWithTheCacheColdOrWarm)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    std::filesystem::create_directory("cache");
    std::vector<double> counts;
    for (const char* name : {"cold.json", "warmer.json", "warm.json"}) {
        ProgramCall call;
        call.arguments = {"--count", "instructions", "--tests", "sprites", "--sides",
                          "sdl@/usr/lib/x86_64-linux-gnu/sdl12-compat", "--json", name, "--no-save"};
        call.input = Input::Closed;
        call.timeLimitSeconds = 240;
        call.environment = {"XDG_CACHE_HOME=" + std::filesystem::absolute("cache").string()};
        const ProgramRun run = RunProgram(call);
        ASSERT_EQ(run.status, 0) << run.errors;
        const nlohmann::json json = nlohmann::json::parse(ReadWholeFile(name));
        EXPECT_EQ(json["settings"]["shader_cache_disabled"], "true");
        counts.push_back(json["tests"][0]["count"].begin().value()["instructions_per_frame"].get<double>());
    }
    EXPECT_NEAR(counts[2] / counts[0], 1.0, 0.005) << counts[0] << " cold, " << counts[2] << " warm";
}

// Every library drawn in a runner of its own (SDL2, SDL3, raylib) is
// counted there: every thread of its process, its frames as it drew them,
// with the breakdown of where its work went.
TEST(Count, EachRunnerSideIsCountedInItsOwnProcessWithItsBreakdown)
{
    SKIP_UNDER_SANITIZERS();
    for (const Side& side : OwnRunnerSides()) {
        SCOPED_TRACE(side.key);
        ScopedWorkDir dir(InputFilesWithout(""));
        const ProgramRun run = CountStaticText({"--sides", "sdl," + side.key, "--json", "count.json", "--no-save"});
        ASSERT_EQ(run.status, 0) << run.errors;
        const nlohmann::json test = nlohmann::json::parse(ReadWholeFile("count.json"))["tests"][0]["count"];
        EXPECT_EQ(test[side.key]["frames"], 1);
        EXPECT_GT(test[side.key]["instructions_per_frame"].get<double>(), 1e5);
        EXPECT_FALSE(test[side.key]["breakdown"]["libraries"].empty());
        EXPECT_NE(run.output.find("\n" + side.name + " does "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\n--> " + side.name + " does "), std::string::npos) << run.output;
    }
}

// With --count-x-server each side draws in a private X server whose work
// for the counted frames joins the side's parts: the side's own process
// does the work it does without it, the X server's parts add to it, and
// such a count compares with no count made without.
TEST(Count, TheXServersWorkForTheCountedFramesIsAPartOfEachSides)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    const ProgramRun without = CountStaticText({"--json", "without.json", "--save", "h.db"});
    ASSERT_EQ(without.status, 0) << without.errors;
    const ProgramRun with = CountStaticText({"--count-x-server", "--json", "with.json", "--save", "h.db"});
    ASSERT_EQ(with.status, 0) << with.errors;
    EXPECT_NE(with.output.find("; the X server's work for the same frames is counted too, each side in a private Xvfb "
                               "under callgrind (the parts \"X server: ...\"). The count took "),
              std::string::npos)
        << with.output;
    EXPECT_EQ(with.output.find("    since "), std::string::npos) << with.output;
    const nlohmann::json withServer = nlohmann::json::parse(ReadWholeFile("with.json"));
    const nlohmann::json alone = nlohmann::json::parse(ReadWholeFile("without.json"))["tests"][0]["count"];
    EXPECT_TRUE(withServer["settings"].contains("x_server"));
    EXPECT_FALSE(nlohmann::json::parse(ReadWholeFile("without.json"))["settings"].contains("x_server"));
    for (const char* side : {"sdl", "sfml"}) {
        const nlohmann::json& counted = withServer["tests"][0]["count"][side];
        unsigned long long server = 0, parts = 0;
        for (const nlohmann::json& library : counted["breakdown"]["libraries"]) {
            parts += library["instructions"].get<unsigned long long>();
            if (library["name"].get<std::string>().rfind("X server: ", 0) == 0)
                server += library["instructions"].get<unsigned long long>();
        }
        EXPECT_EQ(parts, counted["instructions"].get<unsigned long long>()) << side;
        // A frame of 800 by 600 pixels copied into the server's screen.
        EXPECT_GT(server, 50000u) << side;
        const double own = static_cast<double>(counted["instructions"].get<unsigned long long>() - server);
        EXPECT_NEAR(own / alone[side]["instructions"].get<double>(), 1.0, 0.005) << side;
    }
}

// A side whose process dies under the count is a failed count, reported as
// one; the other side's figure stands.
TEST(Count, ASideThatCrashesIsAFailedCountAndTheOthersStand)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    bool crashed = false;
    const ProgramRun run = CountStaticText({"--json", "count.json", "--csv", "count.csv", "--markdown", "count.md",
                                            "--html", "count.html"},
                                           [&crashed](const WatchedProgram& program) {
        if (!crashed)
            for (const pid_t runner : RunnersOf(program.pid, " sfml count "))
                crashed = kill(runner, SIGSEGV) == 0;
    });
    ASSERT_TRUE(crashed);
    ASSERT_EQ(run.status, 0) << run.errors;
    // The user is told what ended it: the signal, not a missing frame.
    EXPECT_NE(run.output.find("\nSFML could not be counted: the runner died of Segmentation fault\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("--> SFML cannot be compared: a count failed\n"), std::string::npos) << run.output;
    EXPECT_NE(run.errors.find("count failed: static-text, SFML: "), std::string::npos) << run.errors;
    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("count.json"));
    const nlohmann::json& test = json["tests"][0]["count"];
    EXPECT_GT(test["sdl"]["instructions"].get<double>(), 0);
    EXPECT_TRUE(test["sfml"]["instructions_per_frame"].is_null());
    EXPECT_TRUE(test["sfml"].contains("failure"));
    // The tables say the same: SDL's figures, SFML's count failed.
    const std::vector<std::string> csv = SplitLines(ReadWholeFile("count.csv"), "\r\n");
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[0], "test,side,frames,instructions,instructions_per_frame,share_of_first");
    EXPECT_EQ(csv[1].rfind("static-text,sdl,1," + std::to_string(test["sdl"]["instructions"].get<unsigned long long>()) + ",", 0),
              0u)
        << csv[1];
    EXPECT_EQ(csv[2], "static-text,sfml,0,,,");
    const std::string sdl = InstructionsText(test["sdl"]["instructions_per_frame"].get<double>());
    EXPECT_NE(ReadWholeFile("count.md").find("| static-text | " + sdl + " | failed |  |\n"), std::string::npos)
        << ReadWholeFile("count.md");
    EXPECT_NE(ReadWholeFile("count.html").find("<tr><td>static-text</td><td class=\"number\">" + sdl +
                                               "</td><td class=\"number\">failed</td>"),
              std::string::npos);
}

// A test that cannot be set up on a side (an image missing) has no frame
// to count there: a failed count, saying why. Where no side of any test
// was counted, the exit status says so.
TEST(Count, ATestThatCannotBeSetUpIsAFailedCount)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout("image3.bmp"));
    ProgramCall call;
    call.arguments = {"--count", "instructions", "--frames", "1", "--sides", "sdl", "--tests", "sprites", "--no-save"};
    call.input = Input::Closed;
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 3) << run.errors;
    EXPECT_NE(run.output.find("\nSDL could not be counted: the test could not be set up (an input file missing, or no "
                              "window), so no frame was counted\n"),
              std::string::npos)
        << run.output;
}

// Ctrl-C ends the counting processes too: the program reports what was
// counted, the count under way and those it never reached each saying
// why, and no runner is left behind. On one CPU the count runs one
// process at a time, so that the second side is never reached, whatever
// the machine's CPUs; the signal comes once the first process is there.
TEST(Count, CtrlCEndsTheCountingProcesses)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    const int first = FirstCpu();
    std::vector<pid_t> runners;
    ProgramCall call;
    call.program = "/usr/bin/taskset";
    call.arguments = {"-c", std::to_string(first), BENCH_PROGRAM, "--count", "instructions", "--frames", "1000",
                      "--tests", "sprites", "--no-save"};
    call.input = Input::Closed;
    call.timeLimitSeconds = 120;
    call.watch = [&](const WatchedProgram& program) {
        if (!runners.empty())
            return;
        runners = RunnersOf(program.pid, " count sprites ");
        if (!runners.empty())
            kill(program.pid, SIGINT);
    };
    const ProgramRun run = RunProgram(call);
    ASSERT_FALSE(runners.empty());
    EXPECT_EQ(run.status, 130) << run.errors;
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.output.rfind("Interrupted: ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("\n1/ Test : sprites\n"
                              "SDL  could not be counted: interrupted\n"
                              "SFML not reached: interrupted\n"
                              "--> SFML cannot be compared: a count failed\n"),
              std::string::npos)
        << run.output;
    for (const pid_t runner : runners)
        EXPECT_NE(kill(runner, 0), 0) << "runner " << runner << " still there";
}

// A side whose runner Ctrl-C stopped after some of its frames were counted
// is no figure either: a part count's work per frame would be compared as
// if whole. The signal comes once callgrind has written the first frame.
TEST(Count, CtrlCAfterSomeFramesLeavesThatSideUncounted)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::filesystem::path temporary = std::filesystem::current_path() / "tmp";
    std::filesystem::create_directory(temporary);
    bool signalled = false;
    ProgramCall call;
    call.program = "/usr/bin/taskset";
    call.arguments = {"-c", std::to_string(FirstCpu()), BENCH_PROGRAM, "--count", "instructions", "--frames", "1000",
                      "--tests", "sprites", "--no-save", "--json", "count.json"};
    call.environment = {"TMPDIR=" + temporary.string()};
    call.input = Input::Closed;
    call.timeLimitSeconds = 180;
    call.watch = [&](const WatchedProgram& program) {
        if (signalled)
            return;
        for (const auto& folder : std::filesystem::directory_iterator(temporary))
            if (std::filesystem::exists(folder.path() / "sdl-sprites.callgrind.1"))
                signalled = kill(program.pid, SIGINT) == 0;
    };
    const ProgramRun run = RunProgram(call);
    ASSERT_TRUE(signalled);
    EXPECT_EQ(run.status, 130) << run.errors;
    EXPECT_NE(run.output.find("\nSDL  could not be counted: interrupted\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("frame counted"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("% of SDL's work"), std::string::npos) << run.output;
    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("count.json"));
    const nlohmann::json& sdl = json["tests"][0]["count"]["sdl"];
    EXPECT_EQ(sdl.value("failure", ""), "interrupted") << sdl;
    EXPECT_FALSE(sdl.contains("instructions_per_frame") && !sdl["instructions_per_frame"].is_null()) << sdl;
}

// A temporary folder whose disk fills cuts callgrind's files short: the
// count says the disk is full, naming the folder, not that the file is
// broken. The small disk is a tmpfs of the count's own, mounted in a user
// namespace of its own, where the machine allows one.
TEST(Count, AFullTemporaryDiskIsSaidToBeFull)
{
    SKIP_UNDER_SANITIZERS();
    if (RunProgram("/usr/bin/unshare", {"-r", "-m", "true"}, {}, Input::Closed, "", 30).status != 0)
        GTEST_SKIP() << "no user namespace to mount a small disk in";
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::string full = (std::filesystem::current_path() / "full").string();
    std::filesystem::create_directory(full);
    ProgramCall call;
    call.program = "/usr/bin/unshare";
    call.arguments = {"-r", "-m", "sh", "-c", "mount -t tmpfs -o size=64k tmpfs \"$0\" && exec \"$@\"", full,
                      BENCH_PROGRAM, "--count", "instructions", "--frames", "2", "--tests", "static-text", "--sides",
                      "sfml", "--no-save"};
    call.environment = {"TMPDIR=" + full};
    call.input = Input::Closed;
    call.timeLimitSeconds = 120;
    const ProgramRun run = RunProgram(call);
    EXPECT_EQ(run.status, 3) << run.errors;
    EXPECT_NE(run.output.find("\nSFML could not be counted: callgrind's files were cut short: the disk of " + full +
                              " is full (No space left on device)\n"),
              std::string::npos)
        << run.output;
}

// The figures of a count: instructions per frame, and each side's share of
// the first side's, none where a count failed.
TEST(CountFigures, PerFrameAndShareOfTheFirst)
{
    Count count;
    count.sides = {*LibrarySide("sdl"), *LibrarySide("sfml"), *LibrarySide("allegro")};
    count.tests.push_back({TestOf(kSprites), {{4, 4000, "", {}}, {4, 1000, "", {}}, {0, 0, "crashed", {}}}});
    count.tests.push_back({TestOf(kStaticText), {{0, 0, "crashed", {}}, {2, 500, "", {}}, {2, 300, "", {}}}});
    const std::vector<CountedTestFigures> figures = CountFigures(count);
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_DOUBLE_EQ(*figures[0].sides[0].instructionsPerFrame, 1000);
    EXPECT_DOUBLE_EQ(*figures[0].sides[1].shareOfFirst, 0.25);
    EXPECT_FALSE(figures[0].sides[2].instructionsPerFrame);
    EXPECT_FALSE(figures[0].sides[2].shareOfFirst);
    EXPECT_FALSE(figures[1].sides[0].instructionsPerFrame);
    EXPECT_DOUBLE_EQ(*figures[1].sides[1].instructionsPerFrame, 250);
    EXPECT_FALSE(figures[1].sides[1].shareOfFirst);
    const struct {
        double instructions;
        const char* text;
    } texts[] = {{559240978, "559.24 million"}, {15767629, "15.768 million"}, {1234567890, "1234.6 million"},
                 {7500, "7.5000 thousand"}};
    for (const auto& t : texts)
        EXPECT_EQ(InstructionsText(t.instructions), t.text) << t.instructions;
}

namespace {

// A count of work as --json writes it, with these instructions per frame
// for SDL and SFML in the sprites test.
nlohmann::ordered_json CountDocument(double sdl, double sfml, int sprites)
{
    return nlohmann::ordered_json::parse(R"({
      "program": {"name": "sdl-sfml-bench", "version": "1"},
      "started": "2026-12-19T16:00:00Z",
      "settings": {"count": "instructions", "frames": 5, "sprites": )" + std::to_string(sprites) + R"(,
                   "rasteriser_threads": "2",
                   "sides": [{"name": "SDL", "key": "sdl"}, {"name": "SFML", "key": "sfml"}]},
      "environment": {"cpu_model": "x"},
      "tests": [{"name": "sprites", "heading": "1/ Test : sprites", "count": {
        "sdl": {"frames": 5, "instructions": 1, "instructions_per_frame": )" + std::to_string(sdl) + R"(},
        "sfml": {"frames": 5, "instructions": 1, "instructions_per_frame": )" + std::to_string(sfml) + R"(,
                 "share_of_first": 1}}}],
      "wall_seconds": 1, "interrupted": false})");
}

}  // namespace

// Two counts compared: each side's change in work per frame, changed from
// the noise threshold on and within noise below it; a count compared with
// timed runs is refused in one line.
TEST(CountComparison, EachSidesChangeInWorkPerFrameAgainstTheNoise)
{
    ScopedWorkDir dir({});
    std::ofstream("before.json") << CountDocument(559.24e6, 685.49e6, 2000).dump();
    std::ofstream("after.json") << CountDocument(576.0e6, 686.5e6, 2060).dump();
    const struct {
        std::vector<std::string> noise;
        const char* sfmlVerdict;
    } cases[] = {{{}, "within noise (below 0.5%)"}, {{"--noise", "0.1"}, "changed"}};
    for (const auto& c : cases) {
        ProgramCall call;
        call.arguments = {"--compare", "before.json", "after.json", "--json", "changes.json"};
        call.arguments.insert(call.arguments.end(), c.noise.begin(), c.noise.end());
        const ProgramRun run = RunProgram(call);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "sdl-sfml-bench: warning: the settings differ in sprites: the work is not alike\n");
        EXPECT_EQ(run.output, std::string("Changes in work per frame from before.json (2026-12-19 16:00) to after.json "
                                          "(2026-12-19 16:00)\n\n1/ Test : sprites\n"
                                          "      SDL  559.24 million -> 576.00 million instructions per frame, +3.00%: "
                                          "changed\n"
                                          "      SFML 685.49 million -> 686.50 million instructions per frame, +0.15%: ") +
                                  c.sfmlVerdict + "\n");
        const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("changes.json"));
        EXPECT_EQ(json["tests"][0]["sides"][0]["verdict"], "changed");
        EXPECT_NEAR(json["tests"][0]["sides"][0]["percent"].get<double>(), 576.0 / 559.24 * 100 - 100, 1e-9);
    }

    // The other way, a fall in work is a change as a rise is: an improvement
    // is reported.
    ProgramCall back;
    back.arguments = {"--compare", "after.json", "before.json"};
    const ProgramRun fell = RunProgram(back);
    ASSERT_EQ(fell.status, 0) << fell.errors;
    EXPECT_NE(fell.output.find("      SDL  576.00 million -> 559.24 million instructions per frame, -2.91%: changed\n"),
              std::string::npos)
        << fell.output;
    EXPECT_NE(fell.output.find(", -0.15%: within noise (below 0.5%)\n"), std::string::npos) << fell.output;

    std::ofstream("timed.json") << R"({"program": {"name": "sdl-sfml-bench"}, "settings": {"runs": 2}, "tests": []})";
    ProgramCall mixed;
    mixed.arguments = {"--compare", "timed.json", "after.json"};
    const ProgramRun refused = RunProgram(mixed);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.output, "");
    EXPECT_EQ(refused.errors, "sdl-sfml-bench: --compare: timed.json holds timed runs and the other a count of work: "
                              "they do not compare\n");
}

namespace {

// SDL's sprites as a count's document holds them, its breakdown with the
// functions given (per frame, all in libSDL-1.2 but memcpy).
nlohmann::ordered_json CountWithBreakdown(const std::vector<std::pair<std::string, double>>& functions)
{
    nlohmann::ordered_json document = CountDocument(0, 685.49e6, 2000);
    double total = 0, sdl = 0;
    nlohmann::ordered_json listed = nlohmann::ordered_json::array();
    for (const auto& [name, perFrame] : functions) {
        total += perFrame;
        const std::string library = name == "memcpy" ? "libc" : "libSDL-1.2";
        sdl += library == "libSDL-1.2" ? perFrame : 0;
        listed.push_back({{"function", name}, {"library", library}, {"instructions_per_frame", perFrame}});
    }
    nlohmann::ordered_json& side = document["tests"][0]["count"]["sdl"];
    side["instructions_per_frame"] = total;
    side["breakdown"] = {{"libraries",
                          {{{"name", "libSDL-1.2"}, {"instructions_per_frame", sdl}},
                           {{"name", "libc"}, {"instructions_per_frame", total - sdl}}}},
                         {"functions", listed}};
    return document;
}

}  // namespace

// A change in work names where it went: the libraries and the functions
// whose work per frame moved most, a function gone as well as one grown, a
// part that moved by less than a twentieth of the most left out.
TEST(CountComparison, AChangeNamesTheLibrariesAndFunctionsItWentTo)
{
    ScopedWorkDir dir({});
    std::ofstream("before.json")
        << CountWithBreakdown({{"BlitA", 480e6}, {"memcpy", 59.24e6}, {"Gone", 2e6}, {"Steady", 18e6}}).dump();
    std::ofstream("after.json")
        << CountWithBreakdown({{"BlitA", 496e6}, {"memcpy", 60e6}, {"Steady", 18e6}, {"New", 3e6}}).dump();
    ProgramCall call;
    call.arguments = {"--compare", "before.json", "after.json", "--json", "changes.json"};
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("      SDL  559.24 million -> 577.00 million instructions per frame, +3.18%: changed\n"
                              "        libraries: libSDL-1.2 +17.000 million (+3.40%)\n"
                              "        functions: BlitA (libSDL-1.2) +16.000 million (+3.33%)\n"
                              "                   New (libSDL-1.2) +3.0000 million (none before)\n"
                              "                   Gone (libSDL-1.2) -2.0000 million (-100.00%)\n"
                              "      SFML "),
              std::string::npos)
        << run.output;
    const nlohmann::json moved = nlohmann::json::parse(ReadWholeFile("changes.json"))["tests"][0]["sides"][0]["moved"];
    EXPECT_EQ(moved["functions"][0]["function"], "BlitA");
    EXPECT_DOUBLE_EQ(moved["functions"][0]["change"].get<double>(), 16e6);
    EXPECT_TRUE(moved["functions"][1]["percent"].is_null());
    EXPECT_EQ(moved["libraries"].size(), 1u);

    // Against a count that does not say where its work went, the change
    // stands alone: no part reads as new.
    std::ofstream("plain.json") << CountDocument(559.24e6, 685.49e6, 2000).dump();
    call.arguments = {"--compare", "plain.json", "after.json"};
    const ProgramRun plain = RunProgram(call);
    ASSERT_EQ(plain.status, 0) << plain.errors;
    EXPECT_NE(plain.output.find("+3.18%: changed\n      SFML "), std::string::npos) << plain.output;
}

// Two builds of one library in one count: the later side's work against
// the first's, build against build, with where it moved.
TEST(CountFigures, ABuildIsComparedWithTheFirstSideOfItsLibrary)
{
    Count count;
    const Side sdl = *LibrarySide("sdl");
    count.sides = {sdl, *LibrarySide("sfml"), {sdl.library, "/x", "SDL 1.2.68 (sdl12-compat)", "sdl@1.2.68-x"}};
    count.framesAsked = 2;
    count.rasteriserThreads = "2";
    const auto breakdown = [](std::vector<LibraryWork> libraries, std::vector<FunctionWork> functions) {
        WorkBreakdown work;
        for (const LibraryWork& library : libraries)
            work.instructions += library.instructions;
        work.libraries = std::move(libraries);
        work.functions = std::move(functions);
        return work;
    };
    count.tests.push_back(
        {TestOf(kRotatingSprites),
         {{2, 4000, "", breakdown({{"libSDL-1.2", "/usr/lib/libSDL-1.2.so.0", false, 3800}, {"libc", "libc.so", false, 200}},
                                  {{"Rotate", "libSDL-1.2", "", 0, 0, 3800}, {"memset", "libc", "", 0, 0, 200}})},
          {2, 2000, "", breakdown({{"run-time code", "???", false, 2000}}, {{"0x1000", "run-time code", "", 0, 0, 2000}})},
          {2, 1000, "", breakdown({{"libSDL2-2.0", "/x/libSDL2.so", false, 800}, {"libc", "libc.so", false, 200}},
                                  {{"Blit", "libSDL2-2.0", "", 0, 0, 800}, {"memset", "libc", "", 0, 0, 200}})}}});
    const std::vector<CountedTestFigures> figures = CountFigures(count);
    ASSERT_EQ(figures[0].builds.size(), 1u);
    EXPECT_EQ(figures[0].builds[0].side, 2u);
    EXPECT_EQ(figures[0].builds[0].against, 0u);
    std::ostringstream report;
    WriteCountReport(report, count, figures, false);
    EXPECT_NE(report.str().find("SDL                       does 2.0000 thousand instructions per frame (2 frames counted)\n"
                                "                          in libSDL-1.2 95%, libc 5%\n"),
              std::string::npos)
        << report.str();
    EXPECT_NE(report.str().find("    build against build:\n"
                                "      SDL 1.2.68 (sdl12-compat) against SDL: 2.0000 thousand -> 0.5000 thousand "
                                "instructions per frame, -75.00%: changed\n"
                                "        libraries: libSDL-1.2 -1.9000 thousand (-100.00%), libSDL2-2.0 +0.4000 thousand "
                                "(none before)\n"
                                "        functions: Rotate (libSDL-1.2) -1.9000 thousand (-100.00%)\n"
                                "                   Blit (libSDL2-2.0) +0.4000 thousand (none before)\n\n"),
              std::string::npos)
        << report.str();
}

// Timed runs and a count in one invocation: the count follows the report,
// each comparison of work beside the same comparison in time; the JSON
// carries both, and the history keeps each as a measurement of its own.
TEST(Count, BesideTimedRunsEachComparisonOfWorkIsFollowedByTheSameInTime)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    const ProgramRun run = CountStaticText({"--runs", "2", "--seconds", "0.2", "--json", "both.json", "--markdown",
                                            "both.md", "--html", "both.html", "--save", "h.db", "--no-wait"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("both.json"));
    const long long percent = json["tests"][0]["summary"]["comparisons"][0]["ratio"]["percent"];
    ASSERT_GT(percent, 0);
    const size_t counted = run.output.find("Counted work, beside the times above\n\n4/ Test : static text\n");
    ASSERT_NE(counted, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\n    in time: SFML draws " + std::to_string(percent) +
                                  "% of SDL's frame rate, so its frame takes " +
                                  std::to_string(std::lround(10000.0 / percent)) + "% of SDL's time\n",
                              counted),
              std::string::npos)
        << run.output;
    EXPECT_GT(json["count"]["tests"][0]["count"]["sfml"]["instructions"].get<double>(), 0);
    const std::string sdl = InstructionsText(json["count"]["tests"][0]["count"]["sdl"]["instructions_per_frame"].get<double>());
    const std::string share =
        std::to_string(std::lround(json["count"]["tests"][0]["count"]["sfml"]["share_of_first"].get<double>() * 100)) + "%";
    EXPECT_NE(ReadWholeFile("both.md").find("| static-text | " + sdl + " | "), std::string::npos);
    EXPECT_NE(ReadWholeFile("both.md").find(" | " + share + " |\n"), std::string::npos);
    EXPECT_NE(ReadWholeFile("both.html").find("<h2>Counted work</h2>"), std::string::npos);
    EXPECT_NE(ReadWholeFile("both.html").find("<td class=\"number\">" + share + "</td></tr>"), std::string::npos);
    EXPECT_EQ(run.output.rfind("Press enter to exit...\n"), run.output.size() - 23);
    SQLite::Database history("h.db");
    EXPECT_EQ(history.execAndGet("SELECT group_concat(kind, ',') FROM (SELECT kind FROM measurements ORDER BY kind)")
                  .getString(),
              "count,runs");
}

// The rasteriser's threads are the number the count names, whatever the
// number of CPUs: on one CPU Mesa would run none of its own, and its work
// would be another.
TEST(Count, TheRasteriserRunsTheThreadsTheCountNamesOnOneCpu)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    const int first = FirstCpu();
    size_t threads = 0;
    ProgramCall call;
    call.program = "/usr/bin/taskset";
    call.arguments = {"-c", std::to_string(first), BENCH_PROGRAM, "--count", "instructions", "--tests", "static-text",
                      "--frames", "3", "--sides", "sfml", "--no-save", "--json", "count.json"};
    call.environment = {"LP_NUM_THREADS"};
    call.input = Input::Closed;
    call.timeLimitSeconds = 240;
    call.watch = [&threads](const WatchedProgram& program) {
        for (const pid_t runner : RunnersOf(program.pid, " sfml count ")) {
            std::error_code ignored;
            size_t rasterising = 0;
            for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(runner) + "/task", ignored))
                rasterising += ReadWholeFile((task.path() / "comm").string()).rfind("llvmpipe-", 0) == 0;
            threads = std::max(threads, rasterising);
        }
    };
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;
    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("count.json"));
    EXPECT_EQ(json["settings"]["rasteriser_threads"], "2");
    EXPECT_EQ(threads, 2u);
}

// The X server's part of a count (--count-x-server), each on the smallest
// count that has one: SDL's static text, one frame.

namespace {

ProgramRun CountSdlWithXServer(const std::vector<std::string>& environment = {})
{
    ProgramCall call;
    call.arguments = {"--count", "instructions", "--tests", "static-text", "--sides", "sdl", "--frames", "1",
                      "--count-x-server", "--no-save", "--json", "count.json"};
    call.environment = environment;
    call.input = Input::Closed;
    call.timeLimitSeconds = 240;
    return RunProgram(call);
}

}  // namespace

// The X server's own binary is one of the server's parts, not the side's
// program: the side's breakdown has one program, its runner.
TEST(CountXServer, TheSidesRunnerIsItsBreakdownsOneProgram)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    const ProgramRun run = CountSdlWithXServer();
    ASSERT_EQ(run.status, 0) << run.errors;
    const nlohmann::json count = nlohmann::json::parse(ReadWholeFile("count.json"));
    const nlohmann::json& libraries = count["tests"][0]["count"]["sdl"]["breakdown"]["libraries"];
    std::vector<std::string> programs, serverParts;
    for (const nlohmann::json& library : libraries) {
        const std::string name = library["name"];
        if (library["program"] == true)
            programs.push_back(name);
        if (name.rfind("X server: ", 0) == 0)
            serverParts.push_back(name);
    }
    EXPECT_EQ(programs, std::vector<std::string>{"sdl-sfml-side"}) << libraries.dump();
    EXPECT_NE(std::find(serverParts.begin(), serverParts.end(), "X server: Xvfb"), serverParts.end()) << libraries.dump();
}

// Where vgdb is not beside valgrind the runner's marks never turn the
// server's count on: the server counted nothing, and that is the side's
// failed count, saying why, not a count with none of the server's work in
// it. (Debian's valgrind is a script that runs the valgrind.bin beside it.)
TEST(CountXServer, AServerItsMarksNeverReachedIsThatSidesFailedCount)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::filesystem::path valgrind = *FindProgram("valgrind");
    std::filesystem::create_directory("no-vgdb");
    for (const std::string name : {"valgrind", "valgrind.bin"})
        if (std::filesystem::exists(valgrind.parent_path() / name))
            std::filesystem::create_symlink(valgrind.parent_path() / name, "no-vgdb/" + name);
    const char* path = std::getenv("PATH");
    const ProgramRun run =
        CountSdlWithXServer({"PATH=" + std::filesystem::absolute("no-vgdb").string() + ":" + (path ? path : "")});
    const std::string why = "the X server counted nothing: its marks never reached it (is vgdb there, beside valgrind?)";
    EXPECT_NE(run.output.find("\nSDL could not be counted: " + why + "\n"), std::string::npos) << run.output;
    const nlohmann::json sdl = nlohmann::json::parse(ReadWholeFile("count.json"))["tests"][0]["count"]["sdl"];
    EXPECT_TRUE(sdl["instructions_per_frame"].is_null()) << sdl.dump();
    EXPECT_EQ(sdl["failure"], why);
}

// A frame is one-time work where it does over 5% more than the lighter of
// the frames beside it: a compile at frame 4 is, and named by the part that
// did it; a scene whose work grows by 1.5% a frame (the rotating sprites)
// and a text whose work moves by 3% from frame to frame are not.
TEST(SteadyFrames, AFrameAboveBothItsNeighboursIsOneTimeWork)
{
    // Each frame: the side's library's work, then the compiler's.
    const auto frames = [](std::vector<std::pair<unsigned long long, unsigned long long>> work) {
        std::vector<WorkBreakdown> breakdowns;
        for (const auto& [library, compiler] : work)
            breakdowns.push_back(
                {library + compiler, {{"libSDL2-2.0", "/l/libSDL2-2.0.so", false, library}, {"libLLVM-15", "/l/libLLVM-15.so", false, compiler}}, {}, 0, {}});
        return breakdowns;
    };
    const struct {
        const char* what;
        std::vector<WorkBreakdown> frames;
        std::vector<std::tuple<int, unsigned long long, std::string>> oneTime;
    } cases[] = {
        {"one frame", frames({{1000, 0}}), {}},
        {"a compile in the fourth", frames({{1000, 0}, {1000, 0}, {1000, 0}, {1000, 3000}, {1000, 0}}), {{4, 3000, "libLLVM-15"}}},
        {"a compile over two frames", frames({{1000, 0}, {1000, 2000}, {1000, 500}, {1000, 0}}),
         {{2, 2000, "libLLVM-15"}, {3, 500, "libLLVM-15"}}},
        {"a compile in the last", frames({{1000, 0}, {1000, 0}, {1000, 60}}), {{3, 60, "libLLVM-15"}}},
        {"a compile in the first", frames({{1000, 900}, {1000, 0}}), {{1, 900, "libLLVM-15"}}},
        {"4% above, not past 5%", frames({{1000, 0}, {1040, 0}, {1000, 0}}), {}},
        {"5% above, on the line, not past it", frames({{1000, 0}, {1050, 0}, {1000, 0}}), {}},
        {"5.1% above, just past it", frames({{1000, 0}, {1051, 0}, {1000, 0}}), {{2, 51, "libSDL2-2.0"}}},
        {"growing 1.5% a frame", frames({{1000, 0}, {1015, 0}, {1030, 0}, {1046, 0}, {1061, 0}}), {}},
        {"moving by 3%", frames({{1000, 0}, {1030, 0}, {1000, 0}, {970, 0}, {1000, 0}}), {}},
    };
    for (const auto& c : cases) {
        std::vector<std::tuple<int, unsigned long long, std::string>> found;
        for (const OneTimeWork& frame : OneTimeWorkIn(c.frames))
            found.emplace_back(frame.frame, frame.instructions, frame.library);
        EXPECT_EQ(found, c.oneTime) << c.what;
    }
}
