// The benchmark program as a user runs it: its options, its measurement
// report, how it stops on a signal, and the standard streams it is given.

#include "analyse/statistics.h"
#include "history/history_file.h"
#include "report/wording.h"
#include "support.h"
#include "tables/tests.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <map>
#include <memory>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

// Runs the program with a command line it must refuse: status 2, one line on
// the error stream, and no report. Without a display a test that ran would
// still print its report.
ProgramRun RunRefusedCommandLine(const std::vector<std::string>& arguments)
{
    ProgramCall call;
    call.arguments = arguments;
    call.arguments.push_back("--no-wait");
    call.environment = {"DISPLAY"};
    call.timeLimitSeconds = 30;
    const ProgramRun run = RunProgram(call);
    const std::string what = arguments.empty() ? "" : arguments[0] + " " + arguments.back();
    EXPECT_EQ(run.status, 2) << what;
    EXPECT_EQ(run.output, "") << what;
    EXPECT_EQ(SplitLines(run.errors).size(), 1u) << run.errors;
    return run;
}

TEST(ProgramOptions, ABadCommandLineGivesOneLineOnStderrAndRunsNothing)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"--runs", "0"}, {"--seconds", "-1"}, {"--tests", "foo"}, {"--runs"}, {"--warmup", "x"},
        // A history's page needs its file, and measures nothing to export or save.
        {"--show-history", "h.db"},
        {"--show-history", "h.db", "--html", "page.html", "--json", "out.json"},
        {"--show-history", "h.db", "--html", "page.html", "--save", "h.db"},
        // Two results files are compared, measuring nothing.
        {"--compare", "a.json"},
        {"--compare", "a.json", "b.json", "--runs", "3"},
        {"--compare", "a.json", "b.json", "--save", "h.db"},
        {"--compare", "a.json", "b.json", "--csv", "out.csv"},
        // Copying takes two histories and measures nothing.
        {"--copy-history", "a.db"},
        {"--copy-history", "a.db", "b.db", "--runs", "3"},
        {"--copy-history", "a.db", "b.db", "--label", "x"},
    };
    for (const auto& arguments : cases) {
        const ProgramRun run = RunRefusedCommandLine(arguments);
        EXPECT_NE(run.errors.find("--help"), std::string::npos) << run.errors;
    }
}

// A warm-up run is run, and seen with --verbose, but no figure counts it:
// neither the report, nor the JSON's runs and summary, nor the CSV.
TEST(MeasurementMode, WarmUpRunsAreLeftOutOfEveryFigure)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    ProgramCall call;
    call.arguments = {"--warmup", "1", "--runs", "2", "--seconds", "0.3", "--tests", "static-text",
                      "--no-wait", "--verbose", "--json", "out.json", "--csv", "out.csv"};
    call.input = Input::Closed;
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("warm-up 1 of 1, static-text, SDL: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("warm-up 1 of 1, static-text, SFML: "), std::string::npos) << run.errors;

    std::map<std::string, std::vector<int>> measured;
    for (const VerboseTrial& trial : VerboseTrials(run.errors))
        measured[trial.side].push_back(trial.frames);
    ASSERT_EQ(measured["SDL"].size(), 2u) << run.errors;
    ASSERT_EQ(measured["SFML"].size(), 2u) << run.errors;

    EXPECT_NE(run.output.find(" frames (median of 2 runs, "), std::string::npos) << run.output;
    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("out.json"));
    const nlohmann::json& test = json["tests"][0];
    ASSERT_EQ(test["runs"].size(), 2u);
    for (const auto& [side, key] : {std::pair<std::string, const char*>{"SDL", "sdl"}, {"SFML", "sfml"}}) {
        const std::vector<int>& frames = measured[side];
        for (size_t r = 0; r < 2; ++r)
            EXPECT_EQ(test["runs"][r][key]["frames"], frames[r]) << side << " run " << r + 1;
        EXPECT_EQ(test["summary"][key]["min_frames"], std::min(frames[0], frames[1])) << side;
        EXPECT_EQ(test["summary"][key]["max_frames"], std::max(frames[0], frames[1])) << side;
    }
    EXPECT_EQ(test["summary"]["runs"], 2);
    EXPECT_EQ(SplitLines(ReadWholeFile("out.csv"), "\r\n").size(), 1u + 2 * 2);
}

TEST(MeasurementMode, ReportAgreesWithEveryTrialAndTheSidesAlternate)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    ProgramCall call;
    call.arguments = {"--runs", "2", "--seconds", "0.3", "--tests", "static-text,sprites", "--no-wait", "--verbose",
                      "--json", "out.json", "--no-save"};
    call.input = Input::Closed;
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors.find('\r'), std::string::npos) << "no progress line when stderr is not a terminal";
    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("out.json"));

    const std::vector<VerboseTrial> trials = VerboseTrials(run.errors);
    const std::vector<std::pair<int, std::string>> order = {
        {1, "sprites SDL"}, {1, "sprites SFML"}, {1, "static-text SDL"}, {1, "static-text SFML"},
        {2, "sprites SFML"}, {2, "sprites SDL"}, {2, "static-text SFML"}, {2, "static-text SDL"},
    };
    ASSERT_EQ(trials.size(), order.size()) << run.errors;
    std::map<std::string, std::vector<int>> counts;
    for (size_t i = 0; i < trials.size(); ++i) {
        EXPECT_EQ(trials[i].run, order[i].first);
        EXPECT_EQ(trials[i].test + " " + trials[i].side, order[i].second);
        counts[trials[i].test + " " + trials[i].side].push_back(trials[i].frames);
    }

    const std::vector<std::string> report = SplitLines(run.output);
    ASSERT_EQ(report.size(), 19u) << run.output;
    EXPECT_EQ(report[0], "1/ Test : sprites");
    EXPECT_EQ(report[9], "4/ Test : static text");
    EXPECT_EQ(report[18], "Press enter to exit...");
    for (const auto& [first, test, index] : {std::tuple<size_t, std::string, size_t>{1, "sprites", 0},
                                              {10, "static-text", 1}}) {
        const std::vector<int>& sdl = counts[test + " SDL"];
        const std::vector<int>& sfml = counts[test + " SFML"];
        const auto countLine = [](const char* side, const std::vector<int>& c) {
            const int sum = c[0] + c[1];
            const std::string median = std::to_string(sum / 2) + (sum % 2 ? ".5" : "");
            return std::string(side) + " displayed " + median + " frames (median of 2 runs, " +
                   std::to_string(std::min(c[0], c[1])) + " to " + std::to_string(std::max(c[0], c[1])) + "; frame ";
        };
        EXPECT_EQ(report[first].rfind(countLine("SDL ", sdl), 0), 0u) << report[first];
        EXPECT_EQ(report[first + 1].rfind(countLine("SFML", sfml), 0), 0u) << report[first + 1];
        // The geometric mean of the two runs' ratios of rates (frames over the
        // time to the last frame), inside its interval.
        const nlohmann::json& runs = json["tests"][index]["runs"];
        const auto rate = [](const nlohmann::json& trial) {
            return static_cast<double>(trial["frame_times_ms"].size()) / trial["seconds"].get<double>();
        };
        const double ratio = std::sqrt(rate(runs[0]["sfml"]) / rate(runs[0]["sdl"]) * rate(runs[1]["sfml"]) /
                                       rate(runs[1]["sdl"]));
        long long percent = 0, low = 0, high = 0;
        ASSERT_EQ(std::sscanf(report[first + 2].c_str(), "--> SFML draws %lld%% of SDL's frame rate (95%% confidence %lld%% to %lld%%)",
                              &percent, &low, &high),
                  3)
            << report[first + 2];
        EXPECT_NEAR(static_cast<double>(percent), ratio * 100, 1.0) << report[first + 2];
        EXPECT_LE(low, percent);
        EXPECT_GE(high, percent);
        EXPECT_EQ(json["tests"][index]["summary"]["ratio"]["percent"], percent);
        EXPECT_EQ(report[first + 3].rfind("    ", 0), 0u);
        EXPECT_EQ(report[first + 4].rfind("    start-up: SDL ", 0), 0u) << report[first + 4];
        EXPECT_EQ(report[first + 5].rfind("    after start-up: SFML draws ", 0), 0u) << report[first + 5];
        // Each CPU's median probe time over the test's four trials.
        const nlohmann::json& speed = json["tests"][index]["summary"]["blit_probe_ms"];
        ASSERT_FALSE(speed.empty());
        int cpu = -1;
        double ms = 0;
        ASSERT_EQ(std::sscanf(report[first + 6].c_str(), "    machine speed: CPU %d blended a window in %lf ms", &cpu, &ms),
                  2)
            << report[first + 6];
        // The report names the lowest-numbered CPU first (the JSON's keys sort
        // as text: "10" before "2").
        int lowest = INT_MAX;
        for (const auto& [key, value] : speed.items())
            lowest = std::min(lowest, std::stoi(key));
        EXPECT_EQ(cpu, lowest);
        EXPECT_NEAR(ms, speed[std::to_string(cpu)].get<double>(), 0.0051) << report[first + 6];
        EXPECT_EQ(report[first + 7], "");
    }
}

// Three sides: each goes first in turn, each contender has its own
// comparison with SDL in the report and the JSON, and the environment names
// the renderer SDL2 chose.
TEST(MeasurementMode, ThreeSidesTakeTurnsAndEachContenderIsComparedWithSdl)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    ProgramCall call;
    // Half a second a trial: on a busy machine the SDL2 runner's start can
    // take most of a shorter one.
    call.arguments = {"--sides", "sdl2,sdl,sfml", "--runs", "3", "--seconds", "0.5", "--tests", "static-text",
                      "--no-wait", "--verbose", "--json", "out.json", "--no-save"};
    call.input = Input::Closed;
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;

    const std::vector<VerboseTrial> trials = VerboseTrials(run.errors);
    const std::vector<std::string> order = {"SDL", "SFML", "SDL2", "SFML", "SDL2", "SDL", "SDL2", "SDL", "SFML"};
    ASSERT_EQ(trials.size(), order.size()) << run.errors;
    for (size_t i = 0; i < trials.size(); ++i) {
        EXPECT_EQ(trials[i].side, order[i]) << "trial " << i;
        EXPECT_EQ(trials[i].run, static_cast<int>(i / 3 + 1));
        EXPECT_TRUE(trials[i].drew) << trials[i].side;
    }

    const std::vector<std::string> report = SplitLines(run.output);
    ASSERT_GE(report.size(), 10u) << run.output;
    EXPECT_EQ(report[0], "4/ Test : static text");
    EXPECT_EQ(report[1].rfind("SDL  displayed ", 0), 0u) << report[1];
    EXPECT_EQ(report[2].rfind("SFML displayed ", 0), 0u) << report[2];
    EXPECT_EQ(report[3].rfind("SDL2 displayed ", 0), 0u) << report[3];
    EXPECT_EQ(report[4].rfind("--> SFML draws ", 0), 0u) << report[4];
    EXPECT_EQ(report[6].rfind("--> SDL2 draws ", 0), 0u) << report[6];
    EXPECT_NE(report[6].find("% of SDL's frame rate (95% confidence "), std::string::npos) << report[6];

    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("out.json"));
    EXPECT_FALSE(json["environment"]["sdl2_renderer"].get<std::string>().empty());
    const nlohmann::json& test = json["tests"][0];
    ASSERT_EQ(test["runs"].size(), 3u);
    const std::vector<std::vector<std::string>> orders = {
        {"SDL", "SFML", "SDL2"}, {"SFML", "SDL2", "SDL"}, {"SDL2", "SDL", "SFML"}};
    for (size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(test["runs"][r]["order"].get<std::vector<std::string>>(), orders[r]);
        EXPECT_GT(test["runs"][r]["sdl2"]["frames"].get<int>(), 1);
        EXPECT_EQ(test["runs"][r]["sdl2"]["frame_times_ms"].size(), test["runs"][r]["sdl2"]["frames"].get<size_t>());
    }
    const nlohmann::json& comparisons = test["summary"]["comparisons"];
    ASSERT_EQ(comparisons.size(), 2u);
    EXPECT_EQ(comparisons[1]["side"], "SDL2");
    EXPECT_EQ(comparisons[1]["baseline"], "SDL");
    long long percent = 0;
    ASSERT_EQ(std::sscanf(report[6].c_str(), "--> SDL2 draws %lld%%", &percent), 1);
    EXPECT_EQ(comparisons[1]["ratio"]["percent"], percent);
}

// Allegro beside the other three, on a sprite test and a text test: each
// runs on the four sides, each side in turn first, each contender compared
// with SDL, the side names padded to Allegro's, and the environment names
// Allegro's version. (Each Allegro test function is watched on its own in
// the observed and parity tests.)
TEST(MeasurementMode, FourSidesRunEachTestAndEachContenderIsComparedWithSdl)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    ProgramCall call;
    call.arguments = {"--sides", "sdl,sfml,sdl2,allegro", "--runs", "2", "--seconds", "0.3", "--tests",
                      "sprites,static-text", "--no-wait", "--verbose", "--json", "out.json", "--no-save"};
    call.input = Input::Closed;
    call.timeLimitSeconds = 200;
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;

    const std::vector<VerboseTrial> trials = VerboseTrials(run.errors);
    ASSERT_EQ(trials.size(), 2u * 2 * 4) << run.errors;
    for (const VerboseTrial& trial : trials)
        EXPECT_TRUE(trial.drew) << trial.test << ", " << trial.side;
    // The second run's trials begin with the second side, and end with SDL.
    const auto secondRun = std::find_if(trials.begin(), trials.end(), [](const VerboseTrial& t) { return t.run == 2; });
    ASSERT_NE(secondRun, trials.end());
    EXPECT_EQ(secondRun->side, "SFML");
    EXPECT_EQ((secondRun + 3)->side, "SDL");

    const std::vector<std::string> report = SplitLines(run.output);
    for (const char* line : {"SDL     displayed ", "SFML    displayed ", "SDL2    displayed ", "Allegro displayed ",
                             "--> Allegro draws "})
        EXPECT_EQ(std::count_if(report.begin(), report.end(), [&](const std::string& l) { return l.rfind(line, 0) == 0; }),
                  2)
            << line << "\n" << run.output;

    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("out.json"));
    EXPECT_EQ(json["environment"]["allegro_version"].get<std::string>().rfind("5.", 0), 0u);
    ASSERT_EQ(json["tests"].size(), 2u);
    for (const nlohmann::json& test : json["tests"]) {
        for (const nlohmann::json& r : test["runs"])
            EXPECT_EQ(r["allegro"]["frame_times_ms"].size(), r["allegro"]["frames"].get<size_t>());
        ASSERT_EQ(test["summary"]["comparisons"].size(), 3u);
        EXPECT_EQ(test["summary"]["comparisons"][2]["side"], "Allegro");
        EXPECT_EQ(test["summary"]["comparisons"][2]["baseline"], "SDL");
        EXPECT_TRUE(test["summary"]["allegro"]["rate"]["interval"].is_object());
    }
}

// Measured to a loose goal with short trials, and to one out of reach under
// a time cap: the report's headline and precision lines, the JSON's stop
// reason and half-widths, and the runs each test made agree.
// --runs caps each test's runs of a measurement to a goal it cannot reach.
TEST(MeasurementMode, PrecisionStopsEachTestAtTheRunCap)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    ProgramCall call;
    call.arguments = {"--precision", "0.5", "--runs", "10", "--seconds", "0.1", "--tests", "static-text,dynamic-text",
                      "--no-wait", "--json", "out.json"};
    call.input = Input::Closed;
    call.timeLimitSeconds = 60;
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(SplitLines(run.output).front().rfind("Precision goal +-0.5% (each test stops within +-0.45%): 0 of 2 tests met it in ", 0), 0u)
        << run.output;
    EXPECT_NE(run.output.find("the cap of 10 runs stopped the rest."), std::string::npos) << run.output;
    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("out.json"));
    EXPECT_EQ(json["precision"]["stop_reason"], "run-cap");
    for (const nlohmann::json& test : json["tests"]) {
        EXPECT_EQ(test["runs"].size(), 10u) << test["name"];
        EXPECT_EQ(test["summary"]["precision"]["state"], "run-cap") << test["name"];
    }
}

// Only the time cap is certain to stop a measurement on any machine: how
// soon a goal is met depends on how busy the machine is (a goal met is in
// Precision.EachTestStopsWhenItsRatiosAreKnownOrCannotBe and
// MeasurementReport.APrecisionGoalMetByEveryTestSaysSo). How many runs fit
// in a cap is the machine's too, except that a cap shorter than one run
// (two trials) fits exactly the first run, which draws no interval.
TEST(MeasurementMode, PrecisionStopsAtTheTimeCapAndSaysSo)
{
    const struct {
        const char* option;
        double seconds;
    } caps[] = {{"0.1s", 0.1}, {"4s", 4}};
    for (const auto& cap : caps) {
        SCOPED_TRACE(cap.option);
        ScopedWorkDir dir(InputFilesWithout(""));
        ProgramCall call;
        call.arguments = {"--precision", "0.5", "--max-time", cap.option, "--tests", "static-text", "--seconds",
                          "0.1", "--no-wait", "--verbose", "--json", "out.json"};
        call.input = Input::Closed;
        const ProgramRun run = RunProgram(call);
        ASSERT_EQ(run.status, 0) << run.errors;
        const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("out.json"));
        EXPECT_EQ(json["precision"]["stop_reason"], "time-cap");
        ASSERT_EQ(json["tests"].size(), 1u);
        const nlohmann::json& test = json["tests"][0];
        const size_t runs = test["runs"].size();
        if (cap.seconds < 2 * 0.1) {
            EXPECT_EQ(runs, 1u) << "the first run, two trials of 0.1 s, always runs and fills the cap";
        }
        // The cap is checked before each run after the first, at the pace of
        // the runs so far: the last run began inside it, and one more at the
        // runs' mean pace would have ended past it. How far the last run
        // overshoots is the machine's.
        const double wallSeconds = json["precision"]["wall_seconds"];
        const nlohmann::json& lastRun = test["runs"].back();
        const double lastRunStart = std::min(lastRun["sdl"]["machine"]["start_seconds"].get<double>(),
                                             lastRun["sfml"]["machine"]["start_seconds"].get<double>());
        if (runs > 1) {
            EXPECT_LT(lastRunStart, cap.seconds) << "no run begins past the cap";
        }
        EXPECT_GT(wallSeconds + wallSeconds / static_cast<double>(runs), cap.seconds)
            << "the cap, not something else, stopped it";

        const std::vector<std::string> report = SplitLines(run.output);
        ASSERT_FALSE(report.empty());
        EXPECT_EQ(
            report[0].rfind("Precision goal +-0.5% (each test stops within +-0.45%): 0 of 1 tests met it in ", 0), 0u)
            << report[0];
        const nlohmann::json& precision = test["summary"]["precision"];
        EXPECT_EQ(precision["state"], "short");
        const auto at = std::find(report.begin(), report.end(), TestOf(kStaticText).heading);
        ASSERT_NE(at, report.end()) << run.output;
        EXPECT_NE(at[1].find("(median of " + std::to_string(runs) + (runs == 1 ? " run, " : " runs, ")),
                  std::string::npos)
            << at[1];
        const auto precisionLine = std::find_if(at, report.end(), [](const std::string& line) {
            return line.rfind("    precision: ", 0) == 0;
        });
        ASSERT_NE(precisionLine, report.end()) << run.output;
        if (runs == 1) {
            EXPECT_TRUE(precision["half_width_percent"].is_null()) << precision;
            EXPECT_FALSE(precision.contains("runs_for_goal")) << precision;
            EXPECT_EQ(*precisionLine, "    precision: no interval (goal +-0.5%: not met: the time cap came first)");
        } else {
            // What the goal would take at this spread, as the JSON gives it.
            ASSERT_TRUE(precision.contains("runs_for_goal")) << precision;
            EXPECT_GT(precision["runs_for_goal"].get<int>(), static_cast<int>(runs));
            char halfWidth[32];
            std::snprintf(halfWidth, sizeof halfWidth, "+-%.1f%%", precision["half_width_percent"].get<double>());
            EXPECT_EQ(*precisionLine, std::string("    precision: ") + halfWidth +
                                          " (goal +-0.5%: not met: the time cap came first; at this spread about " +
                                          std::to_string(precision["runs_for_goal"].get<int>()) +
                                          " runs would meet it, " +
                                          FormatDuration(precision["seconds_for_goal"].get<double>()) + " more)");
        }
        EXPECT_EQ(VerboseTrials(run.errors).size(), 2 * runs) << run.errors;
    }
}

// A signal during either half of a test, or during the final wait, ends the
// program soon after, with 128 + the signal's number, nothing more printed
// and no window left. The budget is far longer than the wait for the end,
// so a signal that went unheard shows as a time-out.
TEST(Signals, StopTheProgramInEitherHalfAndInTheFinalWait)
{
    enum Moment { kSdlHalf, kSfmlHalf, kFinalWait };
    const struct {
        const char* name;
        int signal;
        Moment moment;
    } cases[] = {
        {"SIGINT, SDL half", SIGINT, kSdlHalf},      {"SIGTERM, SDL half", SIGTERM, kSdlHalf},
        {"SIGINT, SFML half", SIGINT, kSfmlHalf},    {"SIGTERM, SFML half", SIGTERM, kSfmlHalf},
        {"SIGINT, final wait", SIGINT, kFinalWait},  {"SIGTERM, final wait", SIGTERM, kFinalWait},
    };
    const std::string heading = "4/ Test : static text\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the font the SDL half fails at once and the SFML half runs
        // its budget without text.
        ScopedWorkDir dir(c.moment == kSfmlHalf ? InputFilesWithout("cheeseburger.ttf") : InputFilesWithout(""));
        const int windowsBefore = CountViewableWindows();
        ProgramCall call;
        call.arguments = {"--tests", "static-text", "--seconds", c.moment == kFinalWait ? "0.2" : "60"};
        call.timeLimitSeconds = 40;
        std::chrono::steady_clock::time_point signalled;
        bool sent = false;
        call.watch = [&](const WatchedProgram& program) {
            const std::string& output = program.output;
            const bool due = c.moment == kSdlHalf    ? IsWindowShown("") && output == heading
                             : c.moment == kSfmlHalf ? IsWindowShown("SFML_App")
                                                     : output.find("Press enter to exit...\n") != std::string::npos;
            if (due && !sent) {
                kill(program.pid, c.signal);
                signalled = std::chrono::steady_clock::now();
                sent = true;
            }
        };
        const ProgramRun run = RunProgram(call);
        ASSERT_TRUE(sent);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, 128 + c.signal);
        std::cout << c.name << ": ended " << std::chrono::duration<double>(run.ended - signalled).count()
                  << " s after the signal\n";
        if (c.moment == kFinalWait) {
            const std::vector<std::string> lines = SplitLines(run.output);
            ASSERT_EQ(lines.size(), 6u) << run.output;
            EXPECT_EQ(lines[0] + "\n", heading);
            EXPECT_EQ(lines[5], "Press enter to exit...");
        } else {
            EXPECT_EQ(run.output, heading);
        }
        EXPECT_EQ(CountViewableWindows(), windowsBefore);
    }
}

// In measurement mode a signal drops the trial under way and reports the
// runs that completed.
// The SDL2, SDL3 and raylib sides run in runners of their own: a signal to
// the program stops the runner's trial too, at once, and leaves no window; a
// runner that cannot set its test up counts one frame, as the other sides'
// tests do.
TEST(Signals, ARunnerStopsWithTheProgram)
{
    // Every library's own runner, the first of them stopped by SIGTERM too,
    // and the side runner of a build given by folder.
    const std::vector<Side> runners = OwnRunnerSides();
    ASSERT_FALSE(runners.empty());
    std::vector<std::pair<std::string, int>> cases = {{runners.front().key, SIGTERM},
                                                      {"sdl@/usr/lib/x86_64-linux-gnu/sdl12-compat", SIGINT}};
    for (const Side& side : runners)
        cases.emplace_back(side.key, SIGINT);
    for (const auto& [sides, signal] : cases) {
        SCOPED_TRACE(sides);
        ScopedWorkDir dir(InputFilesWithout(""));
        const int windowsBefore = CountViewableWindows();
        ProgramCall call;
        call.arguments = {"--sides", sides, "--tests", "static-text", "--seconds", "60"};
        call.timeLimitSeconds = 40;
        std::chrono::steady_clock::time_point signalled;
        bool sent = false;
        // Each library titles its window its own way: raylib's untitled
        // one is " ".
        call.watch = [&](const WatchedProgram& program) {
            if (!sent && CountViewableWindows() > windowsBefore) {
                kill(program.pid, signal);
                signalled = std::chrono::steady_clock::now();
                sent = true;
            }
        };
        const ProgramRun run = RunProgram(call);
        ASSERT_TRUE(sent);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, 128 + signal);
        EXPECT_LT(std::chrono::duration<double>(run.ended - signalled).count(), 5.0);
        EXPECT_EQ(CountViewableWindows(), windowsBefore);
    }
}

// A signal in the middle of an Allegro trial ends it after the frame under
// way: the program exits at once with the signal's status, its display
// closed.
TEST(Signals, AnAllegroTrialStopsWithinAFrame)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        ScopedWorkDir dir(InputFilesWithout(""));
        const int windowsBefore = CountViewableWindows();
        ProgramCall call;
        call.arguments = {"--sides", "allegro", "--tests", "sprites", "--seconds", "60"};
        call.timeLimitSeconds = 40;
        std::chrono::steady_clock::time_point signalled;
        bool sent = false;
        call.watch = [&](const WatchedProgram& program) {
            if (!sent && IsWindowShown("Allegro_App")) {
                kill(program.pid, signal);
                signalled = std::chrono::steady_clock::now();
                sent = true;
            }
        };
        const ProgramRun run = RunProgram(call);
        ASSERT_TRUE(sent);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, 128 + signal);
        EXPECT_LT(std::chrono::duration<double>(run.ended - signalled).count(), 5.0);
        EXPECT_EQ(run.output, "1/ Test : sprites\n");
        EXPECT_EQ(CountViewableWindows(), windowsBefore);
    }
}

// What the libraries write on the error stream while the program runs stays
// off it unless it says something failed, each such line once a trial; with
// --verbose every line shows; the exports keep each line once. Mesa, asked
// to (LIBGL_DEBUG), says which driver it loads: a line that says nothing
// failed.
TEST(LibraryMessages, OnlyFailuresReachTheErrorStreamUnlessVerbose)
{
    ScopedWorkDir dir(InputFilesWithout("cheeseburger.ttf"));
    const auto count = [](const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    for (const bool verbose : {false, true}) {
        ProgramCall call;
        call.arguments = {"--seconds", "0.2", "--tests", "sprites,static-text", "--no-wait", "--json", "out.json"};
        if (verbose)
            call.arguments.push_back("--verbose");
        call.environment = {"LIBGL_DEBUG=verbose"};
        call.input = Input::Closed;
        const ProgramRun run = RunProgram(call);
        ASSERT_EQ(run.status, 0) << run.errors;
        const nlohmann::json environment = nlohmann::json::parse(ReadWholeFile("out.json"))["environment"];
        if (environment.value("gl_version", "").find("Mesa") == std::string::npos)
            GTEST_SKIP() << "this OpenGL is not Mesa's: nothing to see";
        const std::vector<std::string> warnings = environment["warnings"];
        std::vector<std::string> mesaNotes;
        for (const std::string& warning : warnings)
            if (warning.find("MESA-LOADER") != std::string::npos)
                mesaNotes.push_back(warning);
        ASSERT_FALSE(mesaNotes.empty()) << run.errors;

        // SFML tries the missing font at every line of every frame; what it
        // wrote is kept whole lines only.
        EXPECT_EQ(count(run.errors, "Failed to load font \"cheeseburger.ttf\""), 1u) << run.errors;
        for (const std::string& warning : warnings)
            EXPECT_TRUE(warning.find("Failed to load f") == std::string::npos ||
                        warning.find("(failed to create the font face)") != std::string::npos)
                << warning;
        EXPECT_EQ(count(run.errors, "MESA-LOADER"), verbose ? mesaNotes.size() : 0u) << run.errors;
        if (verbose) {
            EXPECT_NE(run.errors.find("    SFML wrote: libGL: MESA-LOADER"), std::string::npos) << run.errors;
        }
        EXPECT_EQ(std::set<std::string>(warnings.begin(), warnings.end()).size(), warnings.size());
        EXPECT_NE(std::find_if(mesaNotes.begin(), mesaNotes.end(),
                               [](const std::string& note) {
                                   return note.rfind("note: SFML wrote on the error stream in 1 trial: ", 0) == 0;
                               }),
                  mesaNotes.end())
            << mesaNotes.front();
    }

    // A trial that cannot be set up shows all that its library wrote.
    ScopedWorkDir noImages(InputFilesWithout("image1.bmp"));
    ProgramCall call;
    call.arguments = {"--seconds", "0.2", "--tests", "sprites", "--no-wait"};
    call.input = Input::Closed;
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("Failed to load image \"image1.bmp\""), std::string::npos) << run.errors;
}

// The Allegro side without an image or the font: the tests that load it
// cannot be set up and count one frame, the others draw.
TEST(BadInput, AnAllegroTestThatCannotBeSetUpCountsOneFrame)
{
    for (const auto& [missing, failing] :
         std::vector<std::pair<std::string, std::string>>{{"image3.bmp", "sprites"}, {"cheeseburger.ttf", "static-text"}}) {
        SCOPED_TRACE(missing);
        ScopedWorkDir dir(InputFilesWithout(missing));
        ProgramCall call;
        call.arguments = {"--sides", "allegro", "--tests", "sprites,static-text", "--seconds", "0.2", "--no-wait",
                          "--verbose"};
        call.input = Input::Closed;
        const ProgramRun run = RunProgram(call);
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::vector<VerboseTrial> trials = VerboseTrials(run.errors);
        ASSERT_EQ(trials.size(), 2u) << run.errors;
        for (const VerboseTrial& trial : trials) {
            EXPECT_EQ(trial.side, "Allegro");
            EXPECT_EQ(trial.drew, trial.test != failing) << trial.test;
            if (trial.test == failing) {
                EXPECT_EQ(trial.frames, 1);
            }
        }
    }
}

TEST(BadInput, ARunnerSidesTestThatCannotBeSetUpCountsOneFrame)
{
    for (const Side& side : OwnRunnerSides()) {
        SCOPED_TRACE(side.key);
        ScopedWorkDir dir(InputFilesWithout("image3.bmp"));
        ProgramCall call;
        call.arguments = {"--sides", side.key, "--tests", "sprites,static-text", "--seconds", "0.2", "--no-wait", "--verbose"};
        call.input = Input::Closed;
        const ProgramRun run = RunProgram(call);
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::vector<VerboseTrial> trials = VerboseTrials(run.errors);
        ASSERT_EQ(trials.size(), 2u) << run.errors;
        EXPECT_EQ(trials[0].frames, 1);
        EXPECT_FALSE(trials[0].drew);
        EXPECT_TRUE(trials[1].drew);
    }
}

// A BMP cut in its pixels: some loaders make up the missing rows, and every
// side must refuse it as SDL's loader does, or it draws a picture no other
// side draws.
TEST(BadInput, EverySideRefusesASpriteImageCutShortInItsPixels)
{
    for (const Side& side : AllSides()) {
        if (!IsBuilt(side))
            continue;
        SCOPED_TRACE(side.key);
        ScopedWorkDir dir(InputFilesWithout("image3.bmp"));
        std::string bytes(500, '\0');
        std::ifstream(InputPath("image3.bmp"), std::ios::binary).read(bytes.data(), 500);
        std::ofstream("image3.bmp", std::ios::binary) << bytes;
        ProgramCall call;
        call.arguments = {"--sides", side.key, "--tests", "sprites", "--seconds", "0.2", "--no-wait", "--verbose"};
        call.input = Input::Closed;
        const ProgramRun run = RunProgram(call);
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::vector<VerboseTrial> trials = VerboseTrials(run.errors);
        ASSERT_EQ(trials.size(), 1u) << run.errors;
        EXPECT_EQ(trials[0].frames, 1);
        EXPECT_FALSE(trials[0].drew);
    }
}

// The runner is trusted only when it ends well: one that writes a count and
// then fails is a test that could not be set up, 1 frame, like any other
// side's. One that is not there at all, or cannot load its library, never
// reaches a trial: it is refused before the first window.
TEST(BadInput, AnSdl2RunnerThatFailsOrIsMissingCountsOneFrame)
{
    const std::string runner = std::filesystem::path(BENCH_PROGRAM).parent_path() / "sdl-sfml-sdl2";
    const struct {
        const char* name;
        std::string runner;  // the script put beside the program; empty: none
        int status;
    } cases[] = {
        {"a runner that fails after its count",
         "#!/bin/sh\n[ \"$2\" = libraries ] && exec " + runner + " \"$@\"\nprintf 'frames 50\\n1000000\\n'\nexit 3\n", 0},
        {"a runner that cannot load its library", "#!/bin/sh\necho 'error while loading shared libraries' >&2\nexit 127\n", 2},
        {"no runner", "", 2},
    };
    for (const auto& c : cases) {
        ScopedWorkDir dir(InputFilesWithout(""));
        // A copy of the program finds its runner beside itself.
        std::filesystem::copy_file(BENCH_PROGRAM, "sdl-sfml-bench");
        if (!c.runner.empty()) {
            std::ofstream("sdl-sfml-sdl2") << c.runner;
            std::filesystem::permissions("sdl-sfml-sdl2", std::filesystem::perms::owner_all);
        }
        ProgramCall call;
        call.program = "./sdl-sfml-bench";
        call.arguments = {"--sides", "sdl,sdl2", "--tests", "static-text", "--seconds", "0.2", "--no-wait", "--verbose"};
        call.input = Input::Closed;
        const ProgramRun run = RunProgram(call);
        ASSERT_EQ(run.status, c.status) << c.name << "\n" << run.errors;
        if (c.status != 0) {
            EXPECT_EQ(run.output, "") << c.name;
            EXPECT_EQ(SplitLines(run.errors).size(), 1u) << c.name << "\n" << run.errors;
            EXPECT_EQ(run.errors.rfind("sdl-sfml-bench: --sides: sdl2: ", 0), 0u) << run.errors;
            if (c.runner.empty()) {
                EXPECT_NE(run.errors.find("sdl2: cannot start its runner, " + fs::absolute("sdl-sfml-sdl2").string() +
                                          " (it is built beside the program)"),
                          std::string::npos)
                    << run.errors;
            }
            continue;
        }
        const std::vector<VerboseTrial> trials = VerboseTrials(run.errors);
        ASSERT_EQ(trials.size(), 2u) << c.name << "\n" << run.errors;
        EXPECT_TRUE(trials[0].drew) << c.name;
        EXPECT_EQ(trials[1].frames, 1) << c.name;
        EXPECT_FALSE(trials[1].drew) << c.name;
    }
}

TEST(Signals, MeasurementModeReportsAndSavesTheCompleteRuns)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    for (const int signal : {SIGINT, SIGTERM}) {
        ProgramCall call;
        const std::string history = "h" + std::to_string(signal) + ".db";
        call.arguments = {"--runs", "3", "--seconds", "0.3", "--tests", "static-text", "--verbose", "--save", history};
        call.timeLimitSeconds = 60;
        call.watch = SignalWhenErrorsShow("run 2 of 3, static-text, SFML", signal);
        const ProgramRun run = RunProgram(call);
        EXPECT_EQ(run.status, 128 + signal);
        const std::vector<std::string> lines = SplitLines(run.output);
        ASSERT_EQ(lines.size(), 11u) << run.output;
        EXPECT_EQ(lines[0].rfind("Interrupted:", 0), 0u);
        EXPECT_EQ(lines[2], "4/ Test : static text");
        EXPECT_NE(lines[3].find("(median of 1 run, "), std::string::npos) << lines[3];
        EXPECT_EQ(run.output.find("Press enter"), std::string::npos);
        SQLite::Database saved(history, SQLite::OPEN_READONLY);
        EXPECT_EQ(saved.execAndGet("SELECT count(*) FROM measurements WHERE interrupted = 1").getInt(), 1);
        EXPECT_EQ(saved.execAndGet("SELECT count(*) FROM trials WHERE run = 1").getInt(), 2);
        EXPECT_EQ(saved.execAndGet("SELECT count(*) FROM trials WHERE run > 1").getInt(), 0);
    }
}

// Measured after earlier measurements of its kind on the machine, a
// measurement's intervals come from their spread. The history holds one
// real measurement and five copies of it with SFML's rates scaled by a
// hundredth to a hundred times, a spread far beyond any two runs' own, even
// on a machine so busy that SFML shows a frame or two per trial: from the
// runs the history holds, the ratio's interval is the one the rule gives,
// and the report and the JSON say where it came from.
TEST(History, AMeasurementAfterOthersOfItsKindAndLabelTakesTheirSpread)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::vector<std::string> arguments = {"--runs", "2", "--tests", "static-text", "--seconds", "0.3",
                                                "--no-wait", "--save", "h.db"};
    std::vector<std::string> first = arguments;
    first.insert(first.end(), {"--json", "real.json"});
    ProgramRun run = RunProgram(BENCH_PROGRAM, first, {}, Input::Pipe, "", 60);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output.find("earlier measurements on this machine"), std::string::npos) << run.output;
    {
        const nlohmann::ordered_json real = nlohmann::ordered_json::parse(ReadWholeFile("real.json"));
        std::string error;
        std::optional<HistoryFile> history = HistoryFile::Open("h.db", error);
        ASSERT_TRUE(history) << error;
        const double factors[] = {0.01, 0.1, 1, 10, 100};
        for (int copy = 0; copy < 5; ++copy) {
            nlohmann::ordered_json scaled = real;
            scaled["measurement_id"] = "copy" + std::to_string(copy);
            for (nlohmann::ordered_json& runJson : scaled["tests"][0]["runs"])
                runJson["sfml"]["seconds"] = runJson["sfml"]["seconds"].get<double>() / factors[copy];
            ASSERT_TRUE(history->Save(scaled.dump(), std::nullopt, error)) << error;
        }
    }
    EarlierLogs earlier;
    {
        SQLite::Database saved("h.db", SQLite::OPEN_READONLY);
        SQLite::Statement runs(saved, "SELECT measurement_id, side, frames_shown / seconds FROM trials "
                                      "ORDER BY measurement_id, run, side");
        std::string id;
        double sdl = 0;
        while (runs.executeStep()) {
            if (runs.getColumn(0).getString() != id) {
                id = runs.getColumn(0).getString();
                earlier.emplace_back();
            }
            if (runs.getColumn(1).getString() == "sdl")
                sdl = runs.getColumn(2).getDouble();
            else
                earlier.back().push_back(std::log(runs.getColumn(2).getDouble() / sdl));
        }
    }
    ASSERT_EQ(earlier.size(), 6u);

    std::vector<std::string> withJson = arguments;
    withJson.insert(withJson.end(), {"--json", "next.json"});
    run = RunProgram(BENCH_PROGRAM, withJson, {}, Input::Pipe, "", 60);
    ASSERT_EQ(run.status, 0) << run.errors;
    const nlohmann::json test = nlohmann::json::parse(ReadWholeFile("next.json"))["tests"][0];
    std::vector<std::pair<double, double>> rates;
    for (const nlohmann::json& runJson : test["runs"])
        rates.emplace_back(runJson["sdl"]["frames"].get<double>() / runJson["sdl"]["seconds"].get<double>(),
                           runJson["sfml"]["frames"].get<double>() / runJson["sfml"]["seconds"].get<double>());
    const RatioSummary expected = SummariseRateRatios(rates, earlier);
    ASSERT_TRUE(expected.interval && expected.spread);
    const nlohmann::json& interval = test["summary"]["ratio"]["interval"];
    // To the precision of the file's trial times, in microseconds.
    EXPECT_NEAR(std::log(interval["low"].get<double>()), std::log(expected.interval->first), 1e-4)
        << "the interval at the spread";
    EXPECT_NEAR(std::log(interval["high"].get<double>()), std::log(expected.interval->second), 1e-4)
        << "the interval at the spread";
    EXPECT_EQ(interval["degrees_of_freedom"], 5);
    EXPECT_EQ(interval["machine_spread"]["measurements"], 6);
    EXPECT_NE(run.output.find("interval from the spread of 6 earlier measurements on this machine"), std::string::npos)
        << run.output;

    // Another label is another build or setting: none of the measurements
    // above tells its spread.
    std::vector<std::string> labelled = arguments;
    labelled.insert(labelled.end(), {"--label", "other-build"});
    run = RunProgram(BENCH_PROGRAM, labelled, {}, Input::Pipe, "", 60);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output.find("earlier measurements on this machine"), std::string::npos) << run.output;
}

// The history as the program uses it: a single run is saved as such, and
// saved again shows its change with no verdict; --baseline takes the newest
// measurement of its label, not the newest of all; a save that another
// program's write lock holds off past the busy timeout fails the program.
// The dynamic text: on a busy machine SFML's first static text trial can
// show a single frame, a ratio that rounds to 0% and has no change.
TEST(History, TheProgramSavesAndComparesAsTold)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    const auto save = [](std::vector<std::string> arguments) {
        for (const char* argument : {"--tests", "dynamic-text", "--seconds", "0.3", "--no-wait", "--save", "h.db"})
            arguments.push_back(argument);
        return RunProgram(BENCH_PROGRAM, arguments, {}, Input::Pipe, "", 60);
    };
    ProgramRun run = save({"--label", "a"});
    ASSERT_EQ(run.status, 0) << run.errors;
    run = save({"--label", "b"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find(" (a): "), std::string::npos) << "a single run saved twice shows its change\n"
                                                             << run.output;
    EXPECT_NE(run.output.find("no verdict from one run"), std::string::npos) << run.output;
    {
        SQLite::Database saved("h.db", SQLite::OPEN_READONLY);
        EXPECT_EQ(saved.execAndGet("SELECT group_concat(kind) FROM measurements").getString(), "single,single")
            << "the kind of a single run";
    }
    run = save({"--runs", "2", "--label", "c"});
    ASSERT_EQ(run.status, 0) << run.errors;
    run = save({"--runs", "2", "--label", "d", "--baseline", "a"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find(" (a): "), std::string::npos) << "--baseline a compares with a\n" << run.output;
    EXPECT_EQ(run.output.find(" (c): "), std::string::npos) << run.output;

    // The write lock is taken once the last trial has begun, and held past
    // the program's busy timeout.
    std::unique_ptr<SQLite::Database> holder;
    std::unique_ptr<SQLite::Transaction> held;
    ProgramCall call;
    call.arguments = {"--tests", "dynamic-text", "--seconds", "0.3", "--runs", "2", "--verbose",
                      "--no-wait", "--save", "h.db", "--json", "held.json"};
    call.timeLimitSeconds = 60;
    call.watch = [&](const WatchedProgram& program) {
        if (!holder && program.errors.find("run 2 of 2, dynamic-text, ") != std::string::npos) {
            holder = std::make_unique<SQLite::Database>("h.db", SQLite::OPEN_READWRITE);
            held = std::make_unique<SQLite::Transaction>(*holder, SQLite::TransactionBehavior::EXCLUSIVE);
        }
    };
    run = RunProgram(call);
    held.reset();
    holder.reset();
    EXPECT_EQ(run.status, 1) << "a save that failed\n" << run.errors;
    EXPECT_NE(run.errors.find("sdl-sfml-bench: "), std::string::npos) << run.errors;
    EXPECT_TRUE(fs::exists("held.json")) << "the other outputs are written all the same";
    SQLite::Database saved("h.db", SQLite::OPEN_READONLY);
    EXPECT_EQ(saved.execAndGet("SELECT count(*) FROM measurements").getInt(), 4);
}

// A single run saved after one whose probes found the machine ten times as
// slow ends its report by saying so: its one sample per side has no change
// line, and the speed is what tells its reader why its figures moved.
TEST(History, ASingleRunSavedSaysWhenTheMachineRanAtAnotherSpeed)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    const auto measure = [] {
        return RunProgram(BENCH_PROGRAM, {"--tests", "static-text", "--seconds", "0.2", "--no-wait", "--save", "h.db"},
                          {}, Input::Pipe, "", 60);
    };
    ProgramRun run = measure();
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output.find("another speed"), std::string::npos) << run.output;
    {
        SQLite::Database history("h.db", SQLite::OPEN_READWRITE);
        nlohmann::ordered_json document =
            nlohmann::ordered_json::parse(history.execAndGet("SELECT document FROM measurements").getString());
        for (auto& [cpu, ms] : document["tests"][0]["summary"]["blit_probe_ms"].items())
            ms = ms.get<double>() * 10;
        SQLite::Statement update(history, "UPDATE measurements SET document = ?");
        update.bind(1, document.dump());
        update.exec();
    }
    run = measure();
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> lines = SplitLines(run.output);
    ASSERT_GE(lines.size(), 3u) << run.output;
    EXPECT_EQ(lines[lines.size() - 3].rfind("The machine ran at another speed than at the earlier measurements in "
                                            "static-text: CPU ",
                                            0),
              0u)
        << run.output;
}

// Two results files compared give the change lines that --save gave when
// the second was measured, the one computed from what the files hold, the
// other from the runs in memory; --json writes them, and a file that
// cannot be read is refused in one line, nothing written.
TEST(History, TwoResultsFilesCompareAsTheSaveOfTheSecondDid)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    const auto measure = [](const std::string& json) {
        return RunProgram(BENCH_PROGRAM,
                          {"--tests", "dynamic-text", "--runs", "2", "--seconds", "0.3", "--no-wait", "--save", "h.db",
                           "--json", json},
                          {}, Input::Pipe, "", 60);
    };
    ProgramRun run = measure("a.json");
    ASSERT_EQ(run.status, 0) << run.errors;
    run = measure("b.json");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> saved;
    for (const std::string& line : SplitLines(run.output))
        if (line.rfind("    since ", 0) == 0 || (!saved.empty() && line.rfind("      ", 0) == 0))
            saved.push_back(line);
    ASSERT_GE(saved.size(), 3u) << "the ratio's change and each side's\n" << run.output;
    const std::string savedReport = run.output;

    run = RunProgram(BENCH_PROGRAM, {"--compare", "a.json", "b.json", "--json", "c.json"}, {}, Input::Pipe, "", 30);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> lines = SplitLines(run.output);
    ASSERT_GE(lines.size(), saved.size() + 3) << run.output;
    EXPECT_EQ(lines[0].rfind("Changes from a.json (", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(") to b.json ("), std::string::npos) << lines[0];
    EXPECT_EQ(lines[2], "5/ Test : dynamic text");
    const auto afterChanges = lines.begin() + 3 + static_cast<std::ptrdiff_t>(saved.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, afterChanges), saved) << run.output;
    // Where the machine's speed moved between the two, both say so once,
    // after the tests, in the same words.
    const std::vector<std::string> rest(afterChanges, lines.end());
    if (!rest.empty()) {
        ASSERT_EQ(rest.size(), 2u) << run.output;
        EXPECT_EQ(rest[0], "");
        EXPECT_EQ(rest[1].rfind("The machine ran at another speed", 0), 0u) << rest[1];
        EXPECT_NE(savedReport.find(rest[1] + "\n"), std::string::npos) << savedReport;
    } else {
        EXPECT_EQ(savedReport.find("The machine ran at another speed"), std::string::npos) << savedReport;
    }

    using nlohmann::ordered_json;
    const ordered_json written = ordered_json::parse(ReadWholeFile("c.json"));
    const ordered_json later = ordered_json::parse(ReadWholeFile("b.json"));
    const ordered_json& change = written.at("tests").at(0).at("change");
    const ordered_json& savedChange = later.at("tests").at(0).at("summary").at("change");
    EXPECT_EQ(written.at("baseline").at("path"), "a.json");
    EXPECT_EQ(change.at("ratios"), savedChange.at("ratios"));
    EXPECT_EQ(change.at("sides").size(), savedChange.at("sides").size());

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--compare", "a.json", "missing.json", "--json", "d.json"},
          {"--compare", "a.json", "h.db", "--json", "d.json"},
          {"--compare", "a.json", "b.json", "--json", "missing/d.json"}}) {
        run = RunProgram(BENCH_PROGRAM, arguments, {}, Input::Pipe, "", 30);
        EXPECT_EQ(run.status, 2) << arguments[2];
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(SplitLines(run.errors).size(), 1u) << run.errors;
    }
    EXPECT_FALSE(fs::exists("d.json"));
}

// A history file the program cannot use is a usage error: one line, before
// any window, and the file as it was. So are the history's options where
// no history is kept: a single run without --save, or --no-save.
TEST(ProgramOptions, AHistoryThatCannotBeUsedIsRefusedBeforeAnyWindow)
{
    ScopedWorkDir dir({});
    std::ofstream("notes.txt") << "my notes\n";
    fs::create_directory("folder");
    {
        SQLite::Database other("other.db", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("CREATE TABLE notes (text TEXT)");
    }
    const std::string notes = ReadWholeFile("notes.txt"), other = ReadWholeFile("other.db");
    const std::vector<std::vector<std::string>> cases = {
        {"--save", "notes.txt"}, {"--save", "folder"}, {"--save", "other.db"}, {"--save", "missing/h.db"},
        {"--label", "x"},        {"--baseline", "x"},  {"--noise", "5"}, {"--save", "h.db", "--noise", "200"},
        {"--save", "h.db", "--label", ""}, {"--runs", "2", "--no-save", "--label", "x"},
    };
    for (const auto& arguments : cases)
        RunRefusedCommandLine(arguments);
    EXPECT_EQ(ReadWholeFile("notes.txt"), notes);
    EXPECT_EQ(ReadWholeFile("other.db"), other);
    EXPECT_EQ(FilesIn("."), (std::set<std::string>{"folder", "notes.txt", "other.db"}));
}

// A standard stream the program was started without must not become the
// descriptor of an X connection.
TEST(StandardStreams, AClosedStreamIsNoHarm)
{
    enum Closed { kInput, kOutput, kErrors };
    for (const Closed closed : {kInput, kOutput, kErrors}) {
        SCOPED_TRACE(closed);
        ProgramCall call;
        call.arguments = {"--tests", "static-text", "--seconds", "0.3"};
        call.input = closed == kInput ? Input::Closed : Input::Pipe;
        call.text = "\n";
        call.closeOutput = closed == kOutput;
        call.closeErrors = closed == kErrors;
        call.timeLimitSeconds = 30;
        const ProgramRun run = RunProgram(call);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, 0) << run.errors;
        if (closed != kOutput) {
            const std::vector<std::string> lines = SplitLines(run.output);
            ASSERT_EQ(lines.size(), 6u) << run.output;
            EXPECT_EQ(lines[0], "4/ Test : static text");
            EXPECT_EQ(lines[5], "Press enter to exit...");
        }
    }
}

// SFML 2.5 places a new window by the screen's width on both axes; the
// window must sit in the middle of screens of any shape.
TEST(Window, SfmlWindowIsCentredOnTheScreen)
{
    for (const auto& [width, height] : {std::pair<int, int>{1280, 1024}, {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // Without the font the SDL half ends at once.
        ScopedWorkDir dir(InputFilesWithout("cheeseburger.ttf"));
        ScopedXvfb server(width, height);
        ProgramCall call;
        call.arguments = {"--tests", "static-text", "--seconds", "60"};
        call.environment = {"DISPLAY=" + server.display()};
        call.timeLimitSeconds = 40;
        const int expectedX = (width - 800) / 2, expectedY = (height - 600) / 2;
        TopLevelWindow seen;
        bool sent = false;
        call.watch = [&](const WatchedProgram& program) {
            for (const TopLevelWindow& window : TopLevelWindows(server.display().c_str()))
                if (window.viewable && window.name == "SFML_App")
                    seen = window;
            if (!sent && seen.viewable && seen.x == expectedX && seen.y == expectedY) {
                kill(program.pid, SIGTERM);
                sent = true;
            }
        };
        const ProgramRun run = RunProgram(call);
        ASSERT_TRUE(seen.viewable) << run.errors;
        EXPECT_EQ(seen.x, expectedX);
        EXPECT_EQ(seen.y, expectedY);
        EXPECT_FALSE(run.timedOut);
    }
}

}  // namespace
