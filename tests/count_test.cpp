// Counted work (--count instructions): each side's frames counted under
// callgrind in a process of its own, the same count on every invocation,
// a side that crashes under it a failed count, and the errors refused
// before any window.

#include "analyse/count_figures.h"
#include "report/count_report.h"
#include "support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>

#include <cmath>
#include <regex>
#include <sstream>

namespace {

// A sanitised program cannot run under Valgrind: its shadow memory is laid
// out where Valgrind's own lies.
#ifdef __SANITIZE_ADDRESS__
#define SKIP_UNDER_SANITIZERS() GTEST_SKIP() << "a sanitised program does not run under Valgrind"
#else
#define SKIP_UNDER_SANITIZERS() (void)0
#endif

ProgramRun CountStaticText(const std::vector<std::string>& extra, const std::function<void(const WatchedProgram&)>& watch = {})
{
    ProgramCall call;
    call.arguments = {"--count", "instructions", "--frames", "1", "--tests", "static-text"};
    call.arguments.insert(call.arguments.end(), extra.begin(), extra.end());
    call.input = Input::Closed;
    call.timeLimitSeconds = 240;
    call.watch = watch;
    return RunProgram(call);
}

}  // namespace

TEST(CountOptions, WhatCannotBeCountedIsOneLineAndStatusTwo)
{
    const struct {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"--count", "cycles"}, "--count: 'cycles' cannot be counted; 'instructions' can"},
        {{"--count"}, "--count"},
        {{"--frames", "3"}, "--frames: only with --count"},
        {{"--count", "instructions", "--frames", "0"}, "--frames"},
        {{"--count", "instructions", "--runs", "3"}, "--count: not with --runs"},
        {{"--count", "instructions", "--html", "x.html"}, "--count: not with --html"},
        {{"--count", "instructions", "--sides", "sdl@/no/such/folder"}, "no such folder"},
    };
    for (const auto& c : cases) {
        ProgramCall call;
        call.arguments = c.arguments;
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
}

// Counted twice, one invocation after the other, every side's count is the
// same to well within half a per cent, and the report, the JSON and the
// ratio all come from it.
TEST(Count, EachSidesWorkPerFrameIsTheSameOnEveryCount)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    std::vector<nlohmann::json> counts;
    for (const char* name : {"first.json", "second.json"}) {
        const ProgramRun run = CountStaticText({"--json", name});
        ASSERT_EQ(run.status, 0) << run.errors;
        const nlohmann::json json = nlohmann::json::parse(ReadWholeFile(name));
        const nlohmann::json& test = json["tests"][0]["count"];
        const double sdl = test["sdl"]["instructions_per_frame"], sfml = test["sfml"]["instructions_per_frame"];
        EXPECT_EQ(test["sdl"]["frames"], 1);
        EXPECT_GT(sdl, 1e5);
        EXPECT_GT(sfml, 1e5);
        EXPECT_DOUBLE_EQ(test["sfml"]["share_of_first"].get<double>(), sfml / sdl);
        EXPECT_NE(run.output.find("4/ Test : static text\nSDL  does " + InstructionsText(sdl) +
                                  " instructions per frame (1 frames counted)\nSFML does " + InstructionsText(sfml) +
                                  " instructions per frame (1 frames counted)\n--> SFML does " +
                                  std::to_string(std::lround(sfml / sdl * 100)) + "% of SDL's work per frame\n"),
                  std::string::npos)
            << run.output;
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
}

// A side whose process dies under the count is a failed count, reported as
// one; the other side's figure stands.
TEST(Count, ASideThatCrashesIsAFailedCountAndTheOthersStand)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    bool crashed = false;
    const ProgramRun run = CountStaticText({"--json", "count.json"}, [&crashed](const WatchedProgram& program) {
        if (!crashed)
            for (const pid_t runner : RunnersOf(program.pid, " sfml count "))
                crashed = kill(runner, SIGSEGV) == 0;
    });
    ASSERT_TRUE(crashed);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("\nSFML could not be counted: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--> SFML cannot be compared: a count failed\n"), std::string::npos) << run.output;
    EXPECT_NE(run.errors.find("count failed: static-text, SFML: "), std::string::npos) << run.errors;
    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("count.json"));
    const nlohmann::json& test = json["tests"][0]["count"];
    EXPECT_GT(test["sdl"]["instructions"].get<double>(), 0);
    EXPECT_TRUE(test["sfml"]["instructions_per_frame"].is_null());
    EXPECT_TRUE(test["sfml"].contains("failure"));
}

// Ctrl-C ends the counting processes too: the program reports what was
// counted, and no runner is left behind.
TEST(Count, CtrlCEndsTheCountingProcesses)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    std::vector<pid_t> runners;
    bool interrupted = false;
    ProgramCall call;
    call.arguments = {"--count", "instructions", "--frames", "1000", "--tests", "sprites"};
    call.input = Input::Closed;
    call.timeLimitSeconds = 120;
    call.watch = [&](const WatchedProgram& program) {
        if (interrupted)
            return;
        runners = RunnersOf(program.pid, " count sprites ");
        if (runners.size() == 2) {
            kill(program.pid, SIGINT);
            interrupted = true;
        }
    };
    const ProgramRun run = RunProgram(call);
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(run.status, 130) << run.errors;
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.output.rfind("Interrupted: ", 0), 0u) << run.output;
    for (const pid_t runner : runners)
        EXPECT_NE(kill(runner, 0), 0) << "runner " << runner << " still there";
}

// The figures of a count: instructions per frame, and each side's share of
// the first side's, none where a count failed.
TEST(CountFigures, PerFrameAndShareOfTheFirst)
{
    Count count;
    count.sides = {Side::kSDL, Side::kSFML, Side::kAllegro};
    count.tests.push_back({0, {{4, 4000, ""}, {4, 1000, ""}, {0, 0, "crashed"}}});
    count.tests.push_back({3, {{0, 0, "crashed"}, {2, 500, ""}, {2, 300, ""}}});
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
