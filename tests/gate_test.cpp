// --fail-on-regression: which changes fail a CI job, with which status and
// line, from the changes themselves, from two files compared, and from
// counts made for it.

#include "analyse/analysis.h"
#include "driver/regression_gate.h"
#include "driver/session.h"
#include "export/json.h"
#include "settings/options.h"
#include "support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

RatioChange RatioOf(long long before, long long after, ChangeVerdict verdict)
{
    RatioChange ratio{*LibrarySide("sfml"), *LibrarySide("sdl"), before, after, {}};
    ratio.change.percent = (static_cast<double>(after) / static_cast<double>(before) - 1) * 100;
    ratio.change.verdict = verdict;
    return ratio;
}

struct GateOutcome {
    int status;
    std::string lines;
};

GateOutcome VerdictOf(const RegressionGate& gate)
{
    std::ostringstream out;
    const int status = GateVerdict(out, gate, "why not", true);
    return {status, out.str()};
}

}  // namespace

// A rise in work per frame fails from the noise on and a fall never does; a
// timed ratio fails where it fell and the fall is clear, not where it rose,
// fell within noise or fell without a clear change. With nothing compared
// the gate passes and says why.
TEST(RegressionGate, FailsOnlyPastTheNoiseInTheBadDirection)
{
    const std::string passed = "Regression gate: passed: nothing moved past the noise in the bad direction\n";
    const std::string failed = "Regression gate: failed (exit status 4):\n  sprites, ";
    const struct {
        const char* what;
        std::optional<std::pair<double, double>> work;  // per frame, before and after
        std::optional<RatioChange> ratio;
        GateOutcome expected;
    } cases[] = {
        {"work rose past the noise", std::pair(559.24e6, 576.0e6), {},
         {4, failed + "SDL: 559.24 million -> 576.00 million instructions per frame, +3.00% since then, past the "
                      "noise (0.5%)\n"}},
        {"work fell past the noise", std::pair(576.0e6, 559.24e6), {}, {0, passed}},
        {"work rose within the noise", std::pair(559.24e6, 560.0e6), {}, {0, passed}},
        {"a ratio fell clearly", {}, RatioOf(124, 110, ChangeVerdict::kChanged),
         {4, failed + "SFML's frame rate against SDL's: 124% -> 110%, -11% since then, a clear change past the noise "
                      "(2%)\n"}},
        {"a ratio fell, not clearly", {}, RatioOf(124, 110, ChangeVerdict::kNoClearChange), {0, passed}},
        {"a ratio fell within noise", {}, RatioOf(124, 123, ChangeVerdict::kWithinNoise), {0, passed}},
        {"a ratio of one run fell", {}, RatioOf(124, 110, ChangeVerdict::kNoInterval), {0, passed}},
        {"a ratio rose clearly", {}, RatioOf(110, 124, ChangeVerdict::kChanged), {0, passed}},
        {"nothing compared", {}, {}, {0, "Regression gate: passed: nothing to compare with (why not)\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RegressionGate gate;
        if (c.work)
            GateCountChanges(gate, "sprites", {CountChangeBetween("SDL", c.work->first, c.work->second, 0.5)}, 0.5,
                             "since then");
        TestChange change;
        change.noisePercent = 2;
        if (c.ratio)
            change.ratios.push_back(*c.ratio);
        GateTestChange(gate, "sprites", change, "since then");
        const GateOutcome verdict = VerdictOf(gate);
        EXPECT_EQ(verdict.status, c.expected.status);
        EXPECT_EQ(verdict.lines, c.expected.lines);
    }
}

// Where an export or the history could not be written the program exits 1
// whatever the gate found, and the gate's line names that status, not the
// one a regression alone would have.
TEST(RegressionGate, TheLineGivesTheStatusTheProgramExitsWith)
{
    const std::string rose = "  sprites, SDL: 559.24 million -> 576.00 million instructions per frame, +3.00% since "
                             "then, past the noise (0.5%)\n";
    const struct {
        bool regressed, written;
        GateOutcome expected;
    } cases[] = {
        {true, true, {4, "Regression gate: failed (exit status 4):\n" + rose}},
        {true, false, {1, "Regression gate: failed (exit status 1, as an output could not be written):\n" + rose}},
        {false, false, {1, "Regression gate: passed: nothing moved past the noise in the bad direction\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.regressed ? "regressed" : "passed") + (c.written ? ", written" : ", not written"));
        RegressionGate gate;
        GateCountChanges(gate, "sprites",
                         {CountChangeBetween("SDL", 559.24e6, c.regressed ? 576.0e6 : 559.24e6, 0.5)}, 0.5,
                         "since then");
        std::ostringstream out;
        EXPECT_EQ(GateVerdict(out, gate, "why not", c.written), c.expected.status);
        EXPECT_EQ(out.str(), c.expected.lines);
    }
}

namespace {

// A count of the sprites, SDL's and SFML's work per frame, as its JSON
// holds it.
std::string CountFile(double sdl, double sfml, int sprites)
{
    return R"({"program": {"name": "sdl-sfml-bench", "version": "1"}, "started": "2026-12-19T16:00:00Z",
      "settings": {"count": "instructions", "frames": 5, "sprites": )" +
           std::to_string(sprites) + R"(, "rasteriser_threads": "2",
                   "sides": [{"name": "SDL", "key": "sdl"}, {"name": "SFML", "key": "sfml"}]},
      "environment": {"cpu_model": "x"},
      "tests": [{"name": "sprites", "heading": "1/ Test : sprites", "count": {
        "sdl": {"frames": 5, "instructions": 1, "instructions_per_frame": )" +
           std::to_string(sdl) + R"(},
        "sfml": {"frames": 5, "instructions": 1, "instructions_per_frame": )" +
           std::to_string(sfml) + R"(}}}],
      "wall_seconds": 1, "interrupted": false})";
}

// Timed runs of the sprites and the static text, the frames of each run
// (SDL, SFML), as --json writes them.
std::string TimedFile(const std::string& started, const std::vector<std::pair<int, int>>& frames)
{
    Measurement measurement;
    measurement.sides = DefaultSides();
    for (const Workload test : {kSprites, kStaticText}) {
        TestRuns runs{TestOf(test), {}};
        for (size_t r = 0; r < frames.size(); ++r)
            runs.runs.push_back(RunOf(static_cast<int>(r) + 1, frames[r].first, frames[r].second));
        measurement.tests.push_back(runs);
    }
    MeasurementSettings settings = MeasurementSettingsOf(Options());
    settings.runs = static_cast<int>(frames.size());
    settings.tests = {TestOf(kSprites), TestOf(kStaticText)};
    Environment environment;
    environment.cpuModel = "Test CPU";
    const std::vector<std::string> warnings;
    return JsonExport({settings, environment, warnings, Analyse(measurement, nullptr), started, started, {}});
}

ProgramRun CompareGated(const std::string& before, const std::string& after, const std::vector<std::string>& extra)
{
    ProgramCall call;
    call.arguments = {"--compare", before, after, "--fail-on-regression"};
    call.arguments.insert(call.arguments.end(), extra.begin(), extra.end());
    call.timeLimitSeconds = 30;
    return RunProgram(call);
}

}  // namespace

// Two files compared: of counts, each side's work; of timed runs, each
// ratio. The gate's line ends the comparison's report, or goes to the error
// stream where the JSON takes standard output; without the option every
// outcome exits 0 as before.
TEST(RegressionGate, TwoFilesComparedFailOnARiseInWorkOrAClearFallInARatio)
{
    ScopedWorkDir dir({});
    std::ofstream("2000.json") << CountFile(559.24e6, 685.49e6, 2000);
    std::ofstream("rose.json") << CountFile(576.0e6, 686.5e6, 2000);
    std::ofstream("4000.json") << CountFile(576.0e6, 686.5e6, 4000);
    nlohmann::ordered_json sdlAlone = nlohmann::ordered_json::parse(CountFile(559.24e6, 685.49e6, 2000));
    sdlAlone["tests"][0]["count"].erase("sfml");
    std::ofstream("sdl-alone.json") << sdlAlone.dump();
    const std::vector<std::pair<int, int>> steady = {{100, 80}, {102, 81}, {98, 79}};
    std::ofstream("timed.json") << TimedFile("2026-12-19T16:00:00Z", steady);
    std::ofstream("slower.json") << TimedFile("2026-12-19T17:00:00Z", {{100, 60}, {102, 61}, {98, 59}});
    std::ofstream("faster.json") << TimedFile("2026-12-19T17:00:00Z", {{100, 100}, {102, 101}, {98, 99}});
    std::ofstream("scattered.json") << TimedFile("2026-12-19T17:00:00Z", {{100, 40}, {100, 110}, {100, 70}});
    const std::string passed = "\nRegression gate: passed: nothing moved past the noise in the bad direction\n";
    const struct {
        const char *before, *after;
        std::vector<std::string> extra;
        int status;
        std::string last;  // the report's last lines
    } cases[] = {
        {"2000.json", "rose.json", {}, 4,
         "\nRegression gate: failed (exit status 4):\n  sprites, SDL: 559.24 million -> 576.00 million instructions per "
         "frame, +3.00% against 2000.json, past the noise (0.5%)\n"},
        {"rose.json", "2000.json", {}, 0, passed},
        {"2000.json", "rose.json", {"--noise", "5"}, 0, passed},
        // Work of another --sprites is not judged, as the history never
        // compares it.
        {"2000.json", "4000.json", {}, 0,
         "\nRegression gate: passed: nothing to compare with (the settings differ in sprites: the work is not "
         "alike)\n"},
        // A side the earlier count did not count is named, not left out.
        {"sdl-alone.json", "rose.json", {}, 4,
         "\nRegression gate: failed (exit status 4):\n  sprites, SDL: 559.24 million -> 576.00 million instructions "
         "per frame, +3.00% against sdl-alone.json, past the noise (0.5%)\n"
         "  sprites, SFML: nothing to compare with (not in the earlier count)\n"},
        {"sdl-alone.json", "2000.json", {}, 0,
         passed + "  sprites, SFML: nothing to compare with (not in the earlier count)\n"},
        {"timed.json", "slower.json", {}, 4,
         "\nRegression gate: failed (exit status 4):\n"
         "  sprites, SFML's frame rate against SDL's: 79% -> 59%, -26% against timed.json, a clear change past the "
         "noise (2%)\n"
         "  static-text, SFML's frame rate against SDL's: 79% -> 59%, -26% against timed.json, a clear change past "
         "the noise (2%)\n"},
        {"timed.json", "faster.json", {}, 0, passed},
        {"timed.json", "scattered.json", {}, 0, passed},
        {"timed.json", "slower.json", {"--noise", "30"}, 0, passed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        const ProgramRun run = CompareGated(c.before, c.after, c.extra);
        EXPECT_EQ(run.status, c.status) << run.errors;
        ASSERT_GE(run.output.size(), c.last.size()) << run.output;
        EXPECT_EQ(run.output.substr(run.output.size() - c.last.size()), c.last) << run.output;
        ProgramCall ungated;
        ungated.arguments = {"--compare", c.before, c.after};
        ungated.arguments.insert(ungated.arguments.end(), c.extra.begin(), c.extra.end());
        const ProgramRun plain = RunProgram(ungated);
        EXPECT_EQ(plain.status, 0) << plain.errors;
        EXPECT_EQ(plain.output + c.last, run.output);
        EXPECT_EQ(plain.errors, run.errors);
    }
    const ProgramRun toStandardOutput = CompareGated("2000.json", "rose.json", {"--json", "-"});
    EXPECT_EQ(toStandardOutput.status, 4);
    EXPECT_EQ(nlohmann::json::parse(toStandardOutput.output)["tests"][0]["sides"][0]["verdict"], "changed");
    EXPECT_NE(toStandardOutput.errors.find("Regression gate: failed (exit status 4):\n  sprites, SDL: "),
              std::string::npos)
        << toStandardOutput.errors;
}

namespace {

ProgramRun CountGated(const std::vector<std::string>& extra)
{
    ProgramCall call;
    call.arguments = {"--count", "instructions", "--frames", "1", "--fail-on-regression"};
    call.arguments.insert(call.arguments.end(), extra.begin(), extra.end());
    call.input = Input::Closed;
    call.timeLimitSeconds = 240;
    return RunProgram(call);
}

}  // namespace

// Counts made for the gate: the first in a history has nothing to compare
// with and passes, saying so; the next, of the same build, passes within
// the noise. A count with more work than the one before fails, naming the
// side; the other way round it passes. A build that does more work than
// the earlier build of its library in the same count fails.
TEST(RegressionGate, ACountFailsWhereItsWorkRosePastTheNoise)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::vector<std::string> text = {"--tests", "static-text", "--save", "h.db"};
    const ProgramRun first = CountGated(text);
    EXPECT_EQ(first.status, 0) << first.errors;
    EXPECT_NE(first.output.find("\nRegression gate: passed: nothing to compare with (no earlier count of the same "
                                "kind in the history, and no build of a library after another in --sides)\n"),
              std::string::npos)
        << first.output;
    const ProgramRun again = CountGated(text);
    EXPECT_EQ(again.status, 0) << again.errors;
    EXPECT_NE(again.output.find("    since "), std::string::npos) << again.output;
    EXPECT_NE(again.output.find("\nRegression gate: passed: nothing moved past the noise in the bad direction\n"),
              std::string::npos)
        << again.output;

    const ProgramRun counted =
        CountGated({"--tests", "sprites", "--sides", "sdl", "--no-save", "--json", "counted.json"});
    ASSERT_EQ(counted.status, 0) << counted.errors;
    // The same count with 3% more work on its side, as a patch adding it
    // would give: work of another --sprites is not compared.
    nlohmann::ordered_json more = nlohmann::ordered_json::parse(std::ifstream("counted.json"));
    nlohmann::ordered_json& perFrame = more["tests"][0]["count"]["sdl"]["instructions_per_frame"];
    perFrame = perFrame.get<double>() * 1.03;
    std::ofstream("more.json") << more.dump();
    const ProgramRun rose = CompareGated("counted.json", "more.json", {});
    EXPECT_EQ(rose.status, 4) << rose.errors;
    EXPECT_NE(rose.output.find("Regression gate: failed (exit status 4):\n  sprites, SDL: "), std::string::npos)
        << rose.output;
    EXPECT_NE(rose.output.find("+3.00% against counted.json, past the noise (0.5%)\n"), std::string::npos)
        << rose.output;
    const ProgramRun fell = CompareGated("more.json", "counted.json", {});
    EXPECT_EQ(fell.status, 0) << fell.output;

    // Two builds in one count, no history: the later, classic SDL 1.2's
    // software blits, against sdl12-compat.
    const ProgramRun builds = CountGated(
        {"--tests", "sprites", "--no-save", "--sides",
         "sdl@/usr/lib/x86_64-linux-gnu/sdl12-compat,sdl@" + LibraryFolder("libsdl1.2 1.2.15")});
    EXPECT_EQ(builds.status, 4) << builds.errors;
    EXPECT_NE(builds.output.find("\nRegression gate: failed (exit status 4):\n  sprites, SDL 1.2.15 (libsdl1.2): "),
              std::string::npos)
        << builds.output;
}

// A build is gated against the first side of its own library, not the
// count's first side: here classic SDL 1.2, whose work says nothing of SDL2's
// builds. sdl2-compat over SDL3 does a little more work than SDL2 2.26.5.
TEST(RegressionGate, ABuildIsGatedAgainstItsOwnLibrarysFirstSideNotTheCountsFirst)
{
    SKIP_UNDER_SANITIZERS();
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::string sides = "sdl,sdl2@" + LibraryFolder("libsdl2 2.26.5") + ",sdl2@" +
                              LibraryFolder("--stack sdl2-compat=2.32.54 libsdl3=3.2.10");
    const std::regex line("\nRegression gate: failed \\(exit status 4\\):\n  sprites, SDL2 2\\.32\\.54 \\(sdl2-compat "
                          "over SDL3 3\\.2\\.10\\): [0-9.]+ million -> [0-9.]+ million instructions per frame, "
                          "\\+[0-9.]+% against SDL2 2\\.26\\.5 \\(libsdl2\\), past the noise \\(0\\.1%\\)\n$");
    const ProgramRun run = CountGated({"--tests", "sprites", "--no-save", "--noise", "0.1", "--sides", sides});
    EXPECT_EQ(run.status, 4) << run.errors;
    EXPECT_TRUE(std::regex_search(run.output, line)) << run.output;
}

// A timed measurement gated: the first in its history has nothing to
// compare with, and passes before the prompt.
TEST(RegressionGate, TheFirstTimedMeasurementPassesWithNothingToCompareWith)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    ProgramCall call;
    call.arguments = {"--runs", "2", "--seconds", "0.2", "--tests", "static-text", "--save", "h.db", "--no-wait",
                      "--fail-on-regression"};
    call.input = Input::Closed;
    const ProgramRun run = RunProgram(call);
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string end = "\nRegression gate: passed: nothing to compare with (no earlier comparable measurement in "
                            "the history)\nPress enter to exit...\n";
    ASSERT_GE(run.output.size(), end.size()) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - end.size()), end) << run.output;
}

// Timed runs with a count beside them, of two builds of SDL 1.2 and no
// history: the count's later build, classic SDL 1.2 doing its blits in
// software, does several times sdl12-compat's work, and the measurement
// fails on it, after its prompt's line is due.
TEST(RegressionGate, TimedRunsFailOnTheRiseOfACountBesideThem)
{
    SKIP_UNDER_SANITIZERS();
    const std::string classic = LibraryFolder("libsdl1.2 1.2.15");
    ScopedWorkDir dir(InputFilesWithout(""));
    ProgramCall call;
    call.arguments = {"--runs", "2", "--seconds", "0.2", "--tests", "sprites", "--count", "instructions",
                      "--frames", "1", "--sides", "sdl@/usr/lib/x86_64-linux-gnu/sdl12-compat,sdl@" + classic,
                      "--no-save", "--no-wait", "--fail-on-regression"};
    call.input = Input::Closed;
    call.timeLimitSeconds = 240;
    const ProgramRun run = RunProgram(call);
    EXPECT_EQ(run.status, 4) << run.errors;
    EXPECT_NE(run.output.find("\nRegression gate: failed (exit status 4):\n  sprites, SDL 1.2.15 (libsdl1.2): "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(" against SDL 1.2.60 (sdl12-compat), past the noise (0.5%)\nPress enter to exit...\n"),
              std::string::npos)
        << run.output;
}
