/*
 * Feeds command lines to the option parser and checks the settings, the exit status and the exact
 * texts that come back. Most tests go through one helper, which hands the parser a fresh set of
 * options and two string streams, so nothing carries over from one command line to the next. An
 * empty status means the program may go on to its work, 0 that help or version was printed, and 2
 * that the line was refused. The list, duration, UTF-8 and history path functions are also called
 * directly, where a table of inputs says more than whole command lines. Tests whose answer hangs
 * on XDG_DATA_HOME or HOME set them through a scoped object that puts the old values back.
 */
#include "driver/session.h"
#include "io/utf8.h"
#include "settings/options.h"
#include "sides/sdl/frame.h"
#include "sides/sfml/frame.h"
#include "tables/libraries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <tuple>

namespace {

// The tests by name, as the command line and the history know them.
std::vector<std::string> NamesOf(const std::vector<TestRow>& tests)
{
    // The order of the rows is kept, so comparing two name lists also checks the order in which
    // the tests would run.
    std::vector<std::string> names;
    for (const TestRow& test : tests)
        names.push_back(test.name);
    return names;
}

// What one parse gave. The status stays empty when the arguments were accepted, which is why tests
// write EXPECT_FALSE(p.status) for success: a status of 0 is still a status, and means the program
// should end.
struct Parsed {
    std::optional<int> status;
    Options options;
    std::string out, err;
};

// Runs the parser as main would, with its output caught in strings. The vector is taken by value
// because the program name is put in front of it; the pointers themselves are not copied any
// deeper, so the texts must outlive the call, as string literals do.
Parsed Parse(std::vector<const char*> arguments)
{
    // The first element stands where argv has the program's name, so a test lists only what
    // follows it.
    arguments.insert(arguments.begin(), "sdl-sfml-bench");
    Parsed parsed;
    std::ostringstream out, err;
    parsed.status = ParseOptions(static_cast<int>(arguments.size()), arguments.data(), parsed.options, out, err);
    parsed.out = out.str();
    parsed.err = err.str();
    return parsed;
}

TEST(Options, NoArgumentsIsThePlainBenchmark)
{
    const Parsed p = Parse({});
    EXPECT_FALSE(p.status);
    EXPECT_EQ(p.options.runs, 1);
    EXPECT_EQ(p.options.seconds, 5.0);
    EXPECT_EQ(NamesOf(p.options.tests), (std::vector<std::string>{"sprites", "alpha-sprites", "rotating-sprites", "static-text", "dynamic-text"}));
    EXPECT_EQ(p.options.warmup, 0);
    EXPECT_FALSE(p.options.noWait);
    EXPECT_FALSE(p.options.verbose);
    EXPECT_EQ(p.options.sprites, kSpriteCount);
    // Joined together, the three paths are empty only if each of them is, so one check covers all.
    EXPECT_EQ(p.options.jsonPath + p.options.csvPath + p.options.markdownPath, "");
    EXPECT_FALSE(p.options.printEnvironment);
    // Plain means that nothing was asked at all, not that the values equal the defaults: further
    // down, "--runs 1" names the default count and is no longer plain.
    EXPECT_TRUE(p.options.plain);
    EXPECT_FALSE(IsMeasurementMode(p.options));
    EXPECT_EQ(p.options.sides, (std::vector<Side>{*LibrarySide("sdl"), *LibrarySide("sfml")}));
    EXPECT_EQ(p.options.allocator, AllocatorPolicy::kKeepFreedMemory);
}

// Below the driver the report and the exports are told of the settings, and
// the exports of their files, only what the command line asked: each field
// as it was parsed, none swapped for another or left at its default.
TEST(Options, WhatTheDriverPassesDownIsWhatTheCommandLineAsked)
{
    // Between them the cases reach every field compared below: the first gives four different file
    // names and a sides list out of order, the second turns the sweep on, and the third sets a
    // precision goal.
    const std::vector<std::vector<const char*>> cases = {
        {"--runs", "3", "--warmup", "2", "--seconds", "0.25", "--sprites", "500", "--tests", "static-text,1",
         "--sides", "sfml,sdl", "--verbose", "--json", "a.json", "--csv", "b.csv", "--markdown", "c.md", "--html",
         "d.html"},
        {"--sweep", "--tests", "sprites", "--runs", "2", "--csv", "-"},
        {"--precision", "5", "--runs", "40", "--max-time", "90s", "--markdown", "-"},
    };
    for (const std::vector<const char*>& arguments : cases) {
        const Parsed p = Parse(arguments);
        // The loop stops here on a refused line, since comparing the settings of a failed parse
        // would only compare defaults with defaults.
        ASSERT_FALSE(p.status) << arguments.front() << ": " << p.err;
        const Options& asked = p.options;
        const MeasurementSettings settings = MeasurementSettingsOf(asked);
        EXPECT_EQ(NamesOf(settings.tests), NamesOf(asked.tests)) << arguments.front();
        EXPECT_EQ(settings.sides, asked.sides) << arguments.front();
        EXPECT_EQ(settings.seconds, asked.seconds) << arguments.front();
        EXPECT_EQ(settings.sprites, asked.sprites) << arguments.front();
        EXPECT_EQ(settings.runs, asked.runs) << arguments.front();
        EXPECT_EQ(settings.warmup, asked.warmup) << arguments.front();
        EXPECT_EQ(settings.sweep, asked.sweep) << arguments.front();
        EXPECT_EQ(settings.verbose, asked.verbose) << arguments.front();
        EXPECT_EQ(settings.commandLine, asked.commandLine) << arguments.front();
        const ExportPaths paths = ExportPathsOf(asked);
        // Comparing the four paths as one list catches a swap: in the first case they are a.json,
        // b.csv, c.md and d.html, so two exchanged fields cannot look equal.
        EXPECT_EQ((std::vector<std::string>{paths.json, paths.csv, paths.markdown, paths.html}),
                  (std::vector<std::string>{asked.jsonPath, asked.csvPath, asked.markdownPath, asked.htmlPath}))
            << arguments.front();
        // A goal exists only where --precision was given, here in the third case alone. Its run
        // count is then a ceiling and not a fixed number: 5 percent, at most 40 runs, at most 90
        // seconds.
        const std::optional<PrecisionGoal> goal = PrecisionGoalOf(asked);
        ASSERT_EQ(goal.has_value(), asked.precision.has_value()) << arguments.front();
        if (goal) {
            EXPECT_EQ(goal->percent, *asked.precision);
            EXPECT_EQ(goal->maximumRuns, asked.runs);
            EXPECT_EQ(goal->maxSeconds, asked.maxSeconds);
        }
    }
    // The first case asks for something other than each default, so that a
    // field left at its default shows.
    const Options first = Parse(cases.front()).options;
    EXPECT_EQ(std::make_tuple(first.runs, first.warmup, first.sprites, first.seconds, first.verbose),
              std::make_tuple(3, 2, 500, 0.25, true));
    // The list was written "static-text,1"; number 1 is sprites, and the result stands in the
    // table's order, so sprites comes first.
    EXPECT_EQ(NamesOf(first.tests), (std::vector<std::string>{"sprites", "static-text"}));
}

TEST(Options, SpritesExportsAndEnvironment)
{
    // A lone "-" has to be taken as the value of --csv and not as the start of another option.
    const Parsed p = Parse({"--sprites", "250", "--json", "a.json", "--csv", "-", "--markdown", "c.md", "--env"});
    EXPECT_FALSE(p.status) << p.err;
    EXPECT_EQ(p.options.sprites, 250);
    EXPECT_EQ(p.options.jsonPath, "a.json");
    EXPECT_EQ(p.options.csvPath, "-");
    EXPECT_EQ(p.options.markdownPath, "c.md");
    EXPECT_TRUE(p.options.printEnvironment);
    EXPECT_FALSE(p.options.plain);
    // One million is the top of the allowed range and still accepted; 1000001 is among the refused
    // values below.
    EXPECT_EQ(Parse({"-n", "1000000"}).options.sprites, 1000000);
    EXPECT_FALSE(Parse({"--runs", "1"}).options.plain);
}

TEST(Options, LongAndShortFormsSetEveryOption)
{
    // The three lines say the same in long, short and "=" form. Their test lists differ on
    // purpose: "static-text,1", "4,sprites" and "sprites,static-text,4" all come to sprites and
    // static-text, the last one naming static-text twice.
    for (const auto& arguments : {
             std::vector<const char*>{"--runs", "7", "--seconds", "0.25", "--tests", "static-text,1", "--warmup", "2",
                                      "--no-wait", "--verbose"},
             std::vector<const char*>{"-r", "7", "-s", "0.25", "-t", "4,sprites", "-w", "2", "--no-wait", "-v"},
             std::vector<const char*>{"--runs=7", "--seconds=0.25", "--tests=sprites,static-text,4", "--warmup=2",
                                      "--no-wait", "--verbose"},
         }) {
        const Parsed p = Parse(arguments);
        EXPECT_FALSE(p.status) << p.err;
        EXPECT_EQ(p.options.runs, 7);
        EXPECT_EQ(p.options.seconds, 0.25);
        EXPECT_EQ(NamesOf(p.options.tests), (std::vector<std::string>{"sprites", "static-text"}));
        EXPECT_EQ(p.options.warmup, 2);
        EXPECT_TRUE(p.options.noWait);
        EXPECT_TRUE(p.options.verbose);
        EXPECT_TRUE(IsMeasurementMode(p.options));
    }
}

TEST(Options, TestListTakesNamesAndNumbersInAnyOrder)
{
    // Whatever the order written, the result follows the table, and a test named twice is kept
    // once: "alpha-sprites,2" gives one row, because 2 is the number of alpha-sprites.
    const struct {
        const char* list;
        std::vector<std::string> tests;
    } cases[] = {
        {"dynamic-text,rotating-sprites,sprites", {"sprites", "rotating-sprites", "dynamic-text"}},
        {"5,4,3,2,1", {"sprites", "alpha-sprites", "rotating-sprites", "static-text", "dynamic-text"}},
        {"alpha-sprites,2", {"alpha-sprites"}},
        {"static-text", {"static-text"}},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::optional<std::vector<TestRow>> tests = ParseTestList(c.list, error);
        ASSERT_TRUE(tests) << c.list;
        EXPECT_EQ(NamesOf(*tests), c.tests) << c.list;
    }
    // Numbers run from 1 to 5, names are matched with their case, spaces are not trimmed, and an
    // empty entry is refused wherever it stands: at the start, in the middle or at the end.
    for (const char* bad : {"", ",", "sprites,", ",sprites", "foo", "0", "6", "Sprites", "1,,2", " sprites"}) {
        std::string error;
        EXPECT_FALSE(ParseTestList(bad, error)) << "'" << bad << "'";
        EXPECT_FALSE(error.empty()) << "'" << bad << "'";
    }
}

// A test read back from a history or a results file is the table's test:
// its name is text of its own, not the table's, and is the same test all
// the same; another name is another test.
TEST(Options, ATestNamedByTextReadBackIsTheTablesTest)
{
    for (const TestRow& row : TestSequence()) {
        const std::string readBack = row.name;
        // The name points into a string of this iteration, so its address differs from the table's
        // while its characters are the same. An equality that compared the pointers would fail
        // here. The string has to live as long as the row that points into it.
        const TestRow parsed{row.workload, readBack.c_str(), "", row.spriteTest};
        EXPECT_TRUE(parsed == row) << row.name;
        EXPECT_FALSE(parsed != row) << row.name;
        for (const TestRow& other : TestSequence())
            if (other.workload != row.workload) {
                EXPECT_TRUE(parsed != other) << row.name << " against " << other.name;
            }
    }
}

// The sides run in the table's order whatever the list's, so the first of
// them is always the same baseline.
TEST(Options, SideListTakesKeysInAnyOrderAndTheAllocatorFlag)
{
    // The expected lists are in the table's order with repeats dropped: "sdl2,sfml,sdl" gives sdl,
    // sfml, sdl2, and "sdl,sdl" gives sdl once.
    const struct {
        const char* list;
        std::vector<Side> sides;
    } cases[] = {
        {"sdl,sfml", {*LibrarySide("sdl"), *LibrarySide("sfml")}},
        {"sfml,sdl", {*LibrarySide("sdl"), *LibrarySide("sfml")}},
        {"sfml", {*LibrarySide("sfml")}},
        {"sdl2,sfml,sdl", {*LibrarySide("sdl"), *LibrarySide("sfml"), *LibrarySide("sdl2")}},
        {"sdl,sdl", {*LibrarySide("sdl")}},
        {"sdl3,allegro,sdl", {*LibrarySide("sdl"), *LibrarySide("allegro"), *LibrarySide("sdl3")}},
    };
    for (const auto& c : cases) {
        std::string error;
        // A refused list gives an empty result, which equals no list of sides, so a refusal fails
        // this check without a separate assertion.
        EXPECT_EQ(ParseSideList(c.list, error), c.sides) << c.list;
    }
    for (const char* bad : {"", ",", "sdl,", "SDL", "sdl4", "sdl, sfml"}) {
        std::string error;
        EXPECT_FALSE(ParseSideList(bad, error)) << "'" << bad << "'";
        // Finding the text with rfind from position 0 can only match at the very start, so this
        // asks whether the message begins with the option's name.
        EXPECT_EQ(error.rfind("--sides: ", 0), 0u) << error;
    }
    // One side alone is allowed. The allocator flag replaces the default policy, which keeps freed
    // memory, with the system's own.
    const Parsed p = Parse({"--sides", "sfml", "--system-allocator"});
    EXPECT_FALSE(p.status) << p.err;
    EXPECT_EQ(p.options.sides, std::vector<Side>{*LibrarySide("sfml")});
    EXPECT_EQ(p.options.allocator, AllocatorPolicy::kSystem);
}

TEST(Options, BadValuesGiveOneLineAndStatusTwo)
{
    // Values just past a limit stand beside malformed ones: 1001 runs where 1000 is the most, 0.09
    // seconds where 0.1 is the least. "--runs" and "--json" come without their value, and the
    // sweep is given only the two text tests.
    const std::vector<std::vector<const char*>> cases = {
        {"--runs", "0"}, {"--runs", "1001"}, {"--runs", "two"}, {"--runs"},
        {"--seconds", "-1"}, {"--seconds", "0.09"}, {"--seconds", "3601"}, {"--seconds", "nan"},
        {"--tests", "foo"}, {"--tests", ""}, {"--warmup", "-1"}, {"--bogus"}, {"stray"}, {"--verbose=maybe"},
        {"--sprites", "0"}, {"--sprites", "1000001"}, {"--json"}, {"--sweep", "--tests", "static-text,5"},
        {"--sides", "sdl4"}, {"--sides", ""},
    };
    for (const auto& arguments : cases) {
        const Parsed p = Parse(arguments);
        const std::string what = std::string(arguments[0]) + (arguments.size() > 1 ? std::string(" ") + arguments[1] : "");
        EXPECT_EQ(p.status, 2) << what;
        EXPECT_EQ(p.out, "") << what;
        // This must stop the case before the next line: for an empty text, find gives npos and
        // size() - 1 wraps round to the same number, so the check for one line would pass with no
        // message at all.
        ASSERT_FALSE(p.err.empty()) << what;
        // The first newline is also the last character, so the message is exactly one line and is
        // ended.
        EXPECT_EQ(p.err.find('\n'), p.err.size() - 1) << what << ": " << p.err;
        EXPECT_EQ(p.err.rfind("sdl-sfml-bench: ", 0), 0u) << p.err;
        EXPECT_NE(p.err.find("--help"), std::string::npos) << p.err;
    }
}

// The line names what is wrong with the list or the text itself.
TEST(Options, ASideListOrALabelIsRefusedForWhatIsWrongWithIt)
{
    // The labels come with --save, because a label without a history is refused for that reason
    // instead, and the text itself would go untested. The byte e9 is an accented letter in Latin-1
    // but an unfinished sequence in UTF-8.
    const struct {
        std::vector<const char*> arguments;
        const char* says;
    } cases[] = {
        {{"--sides", "sdl,@/tmp"}, "--sides: '@/tmp' names no library before its '@' (use sdl, sfml,"},
        {{"--sides", "sdl,"}, "--sides: the list is empty or ends with a comma"},
        {{"--sides", "sdl,sdl4@/tmp"}, "--sides: unknown side 'sdl4'"},
        {{"--label", "caf\xe9", "--save", "h.db"}, "--label: not UTF-8 text"},
        {{"--baseline", "caf\xe9", "--save", "h.db"}, "--baseline: not UTF-8 text"},
        {{"--label", "first\nline", "--save", "h.db"}, "--label: holds a control character (a newline)"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.arguments);
        EXPECT_EQ(p.status, 2) << c.arguments[0];
        // Only a part of the message is looked for, so the first case can stop inside the list of
        // keys and need not change when another library joins it.
        EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
    }
}

// --fail-on-regression goes where something is compared: two files, a
// count (whose builds compare with each other), or a history; --noise then
// goes with it, the gate's threshold.
TEST(Options, TheRegressionGateGoesWhereSomethingIsCompared)
{
    // The flag under test is not in the rows; the loop adds it to each. A null refusal marks an
    // accepted line. "--runs 3" passes as a measurement mode, which keeps a history by default,
    // and the same line with --no-save is refused because nothing is left to compare with.
    const struct {
        std::vector<const char*> arguments;
        const char* refusal;  // null: accepted
    } cases[] = {
        {{"--compare", "a.json", "b.json"}, nullptr},
        {{"--count", "instructions", "--no-save", "--noise", "1"}, nullptr},
        {{"--runs", "3"}, nullptr},
        {{"--save", "h.db"}, nullptr},
        {{"--runs", "3", "--no-save"},
         "--fail-on-regression: only with --compare, --count, or where a history is kept (--save, or a measurement "
         "mode)"},
        {{"--seconds", "1"},
         "--fail-on-regression: only with --compare, --count, or where a history is kept (--save, or a measurement "
         "mode)"},
        {{"--sweep"}, "--fail-on-regression: not with --sweep, which compares nothing"},
        {{"--env"}, "--fail-on-regression: not with --env, which compares nothing"},
        {{"--show-history", "h.db", "--html", "p.html"}, "--fail-on-regression: not with --show-history, which compares nothing"},
        {{"--copy-history", "a.db", "b.db"}, "--copy-history: not with --fail-on-regression, it measures nothing"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> arguments = c.arguments;
        arguments.push_back("--fail-on-regression");
        const Parsed p = Parse(arguments);
        SCOPED_TRACE(c.arguments[0]);
        if (!c.refusal) {
            EXPECT_EQ(p.status, std::nullopt) << p.err;
            EXPECT_TRUE(p.options.failOnRegression);
        } else {
            EXPECT_EQ(p.status, 2);
            // The whole message is compared, prefix, hint and newline included, so a second
            // complaint on the same line would fail too.
            EXPECT_EQ(p.err, std::string("sdl-sfml-bench: ") + c.refusal + " (see --help)\n");
        }
    }
}

// What is UTF-8 text, by the standard's table of well-formed sequences.
TEST(Options, TextFromOutsideIsUtf8OnlyWhereItIsWellFormed)
{
    // The pairs sit on both sides of a limit: f4 8f bf bf is the last code point there is, and f4
    // 90 80 80 would be the next one.
    const struct {
        const char* text;
        bool utf8;
    } cases[] = {
        {"", true}, {"plain", true}, {"caf\xc3\xa9", true}, {"\xe6\xbc\xa2", true}, {"\xf4\x8f\xbf\xbf", true},  // U+10FFFF
        {"caf\xe9", false},                 // Latin-1
        {"\xc3", false},                    // cut short
        {"\xc0\x80", false},                // overlong NUL
        {"\xe0\x80\xaf", false},            // overlong '/'
        {"\xed\xa0\x80", false},            // a surrogate (CESU-8)
        {"\xf4\x90\x80\x80", false},        // past U+10FFFF
        {"\x80", false},                    // a stray continuation byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUtf8(c.text), c.utf8) << c.text;
    EXPECT_TRUE(HoldsControlCharacter("a\x7f"));
    EXPECT_TRUE(HoldsControlCharacter("a\tb"));
    // The tilde, 7e, is the last printable character before the control character 7f. The bytes c3
    // and a9 are negative where char is signed, so a plain "less than a space" test would wrongly
    // count them as controls.
    EXPECT_FALSE(HoldsControlCharacter("caf\xc3\xa9 ~"));
}

// A value that is not a number is called so; one out of range is given its
// range.
TEST(Options, NumbersAreCheckedForWhatTheyAre)
{
    // The kind of error matters as much as the refusal. "1e400" is a number too large for a double
    // and is told the range, while "inf", "nan" and hexadecimal are called no number. The message
    // repeats the value as it was typed. The last rows are sound values refused for the options
    // they are combined with.
    const struct {
        std::vector<const char*> arguments;
        const char* error;
    } cases[] = {
        {{"--seconds", "abc"}, "--seconds: 'abc' is not a number"},
        {{"--seconds", "0x10"}, "--seconds: '0x10' is not a number"},
        {{"--seconds", "5abc"}, "--seconds: '5abc' is not a number"},
        {{"--seconds", "3601"}, "--seconds: 3601 is not within 0.1 to 3600"},
        {{"--seconds", "1e400"}, "--seconds: 1e400 is not within 0.1 to 3600"},
        {{"--runs", "two"}, "--runs: 'two' is not a whole number"},
        {{"--runs", "2.5"}, "--runs: '2.5' is not a whole number"},
        {{"--runs", "0"}, "--runs: 0 is not within 1 to 1000"},
        {{"--warmup", "-1"}, "--warmup: -1 is not within 0 to 1000"},
        {{"--sprites", "1e3"}, "--sprites: '1e3' is not a whole number"},
        {{"--precision", "0.4"}, "--precision: 0.4 is not within 0.5 to 50"},
        {{"--noise", "nan"}, "--noise: 'nan' is not a number"},
        {{"--noise", "inf"}, "--noise: 'inf' is not a number"},
        {{"--noise", "0x10"}, "--noise: '0x10' is not a number"},
        {{"--noise", "200"}, "--noise: Value 200 not in range 0.000000 to 100.000000"},
        {{"--precision", "5", "--max-time", "5 min"},
         "--max-time: '5 min' is not a duration such as 90s, 5m, 1h or 1m30s"},
        {{"--max-time", "5m"}, "--max-time: only with --precision"},
        {{"--precision", "5", "--runs", "9"}, "--runs: at least 10 with --precision, the fewest runs it stops after"},
        {{"--precision", "5", "--sweep"}, "--precision: not with --sweep, which measures each count --runs times"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.arguments);
        EXPECT_EQ(p.status, 2) << c.error;
        EXPECT_EQ(p.err, std::string("sdl-sfml-bench: ") + c.error + " (see --help)\n");
    }
    // Spellings that stay allowed under the strict check: a leading point, an exponent for
    // seconds, and a plus sign on a whole number.
    EXPECT_EQ(Parse({"--seconds", ".5"}).options.seconds, 0.5);
    EXPECT_EQ(Parse({"--seconds", "2e1"}).options.seconds, 20);
    EXPECT_EQ(Parse({"--runs", "+3"}).options.runs, 3);
    EXPECT_EQ(Parse({"--noise", "1.5"}).options.noisePercent, 1.5);
}

TEST(Options, PrecisionRunsUpToACapWithShorterTrials)
{
    // With --precision alone two defaults change: runs become a cap of 200 instead of 1, and
    // trials last 0.5 seconds instead of 5. The time limit is 4 x 60 + 30 = 270 seconds.
    const Parsed p = Parse({"--precision", "2.5", "--max-time", "4m30s"});
    EXPECT_FALSE(p.status) << p.err;
    EXPECT_EQ(p.options.precision, 2.5);
    EXPECT_EQ(p.options.maxSeconds, 270);
    EXPECT_EQ(p.options.runs, 200);
    EXPECT_EQ(p.options.seconds, 0.5);
    EXPECT_TRUE(IsMeasurementMode(p.options));
    // Values given outright win over those changed defaults. Five seconds is the ordinary default
    // as well, so the parser has to know that it was typed and may not judge by the value.
    const Parsed given = Parse({"-p", "5", "--runs", "10", "--seconds", "5"});
    EXPECT_FALSE(given.status) << "10 runs are the fewest a test stops after, and allowed: " << given.err;
    EXPECT_EQ(given.options.runs, 10);
    EXPECT_EQ(given.options.seconds, 5);
    EXPECT_FALSE(Parse({"--runs", "3"}).options.precision);
}

TEST(Options, DurationsTakeUnitsOrBareSeconds)
{
    // Parts add up, so "1h1m1s" is 3600 + 60 + 1 = 3661, and fractions work with a unit, ".5h"
    // being 1800. A number without a unit counts as seconds only when it stands alone, so "5m30"
    // is refused, and so is a duration of zero.
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"90s", 90},  {"5m", 300},     {"5min", 300},       {"1h", 3600},       {"1m30s", 90},
        {"120", 120}, {"2.5", 2.5},    {"2.5m", 150},   {".5h", 1800},       {"1h1m1s", 3661},   {"", std::nullopt},
        {"0", std::nullopt},  {"0s", std::nullopt}, {"5 m", std::nullopt}, {"m", std::nullopt},
        {"5ms", std::nullopt}, {"-5s", std::nullopt}, {"5m30", std::nullopt}, {"s5", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDuration(c.text), c.seconds) << "'" << c.text << "'";
}

// Sets or unsets environment variables for the scope of the object, and
// puts back what was there.
class ScopedEnvironment {
public:
    // A null value unsets the variable. Each name should be listed once: the old values go back in
    // the order they were saved, so for a name listed twice the value saved second, which is the
    // first new one, would be left behind.
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values) {
            const char* was = std::getenv(name);
            // The old value is copied before the variable is changed, since the pointer from
            // getenv may not survive setenv. An unset variable is kept as nullopt, apart from one
            // set to empty text.
            saved_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
            Set(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_)
            Set(name.c_str(), value ? value->c_str() : nullptr);
    }
    // A copy would put the old values back a second time, perhaps over a change made in between.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static void Set(const char* name, const char* value)
    {
        // The last argument of setenv makes it replace a value already there; with 0 the call
        // would leave the old one and still report success.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The default history follows the base directory rules: XDG_DATA_HOME where
// it is an absolute path, else ~/.local/share; a relative one is ignored,
// or the history would land under whatever folder the program started in.
TEST(Options, TheDefaultHistoryFollowsTheBaseDirectoryRules)
{
    // An empty XDG_DATA_HOME counts as unset, and a relative one is passed over even in the form
    // "./data". When HOME is relative or missing as well there is no default history, and the
    // result is empty, not a path made from the current folder.
    const struct {
        const char* dataHome;
        const char* home;
        std::optional<std::string> history;
    } cases[] = {
        {"/data", "/home/u", "/data/sdl-sfml-bench/history.db"},
        {nullptr, "/home/u", "/home/u/.local/share/sdl-sfml-bench/history.db"},
        {"", "/home/u", "/home/u/.local/share/sdl-sfml-bench/history.db"},
        {"data", "/home/u", "/home/u/.local/share/sdl-sfml-bench/history.db"},
        {"./data", "/home/u", "/home/u/.local/share/sdl-sfml-bench/history.db"},
        {"data", "home", std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        // The object lives for one pass of the loop, so each case starts from the environment the
        // process had and not from the case before.
        const ScopedEnvironment environment({{"XDG_DATA_HOME", c.dataHome}, {"HOME", c.home}});
        const std::string name = std::string("XDG_DATA_HOME=") + (c.dataHome ? c.dataHome : "(unset)") +
                                 " HOME=" + (c.home ? c.home : "(unset)");
        EXPECT_EQ(DefaultHistoryPath(), c.history) << name;
    }
}

// Every measurement mode, the sweep among them, keeps the default history
// without being asked, and so takes --label; a single run and --no-save
// keep none.
TEST(Options, EveryMeasurementModeKeepsTheDefaultHistory)
{
    // An absolute XDG_DATA_HOME is enough to fix the path, so the test does not depend on HOME.
    const ScopedEnvironment environment({{"XDG_DATA_HOME", "/data"}});
    const struct {
        std::vector<const char*> arguments;
        bool kept;
    } cases[] = {
        {{"--runs", "2"}, true},
        {{"--precision", "5"}, true},
        {{"--sweep"}, true},
        {{"--sweep", "--label", "nightly"}, true},
        {{}, false},
        {{"--seconds", "1"}, false},
        {{"--sweep", "--no-save"}, false},
        {{"--runs", "2", "--no-save"}, false},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const char* argument : c.arguments)
            name += std::string(argument) + " ";
        const Parsed p = Parse(c.arguments);
        EXPECT_FALSE(p.status) << name << p.err;
        // Where no history is kept the path is empty, and the flag that marks it as the default is
        // off too.
        EXPECT_EQ(p.options.historyPath, c.kept ? "/data/sdl-sfml-bench/history.db" : "") << name;
        EXPECT_EQ(p.options.historyIsDefault, c.kept) << name;
    }
    const Parsed unsaved = Parse({"--seconds", "1", "--label", "nightly"});
    EXPECT_EQ(unsaved.status, 2) << "a single run keeps no history to label";
}

TEST(Options, HelpNamesEveryOptionAndVersionItsNumber)
{
    const Parsed help = Parse({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // Pieces of the help are looked for instead of the full text, so wording can change while the
    // option names, their ranges and their defaults must stay.
    for (const char* text : {"--runs", "[1 - 1000]", "=1", "--seconds", "[0.1 - 3600]", "=5", "--tests", "--warmup",
                             "[0 - 1000]", "=0", "--no-wait", "--verbose", "--version", "rotating-sprites", "130",
                             "143", "--sprites", "[1 - 1000000]", "=2000", "--json", "--csv", "--markdown", "--env",
                             "--sides", "--system-allocator", "--precision", "[0.5 - 50]", "--max-time", "DURATION"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;

    const Parsed version = Parse({"--version"});
    EXPECT_EQ(version.status, 0);
    // BENCH_VERSION has to be a string literal for the three pieces to join here, and the
    // comparison allows nothing else in the output.
    EXPECT_EQ(version.out, "sdl-sfml-bench " BENCH_VERSION "\n");
}

// --help knows the sides from the registry: each library by its key, with
// what it draws through and whether in a process of its own, the plain
// benchmark's as the default, and the program's description names every
// further side.
TEST(Options, HelpNamesEverySideOfTheRegistry)
{
    const Parsed help = Parse({"--help"});
    ASSERT_EQ(help.status, 0);
    // The formatter wraps nothing but the description's own lines.
    std::string out = help.out;
    // Line breaks become spaces so that a phrase split over two lines is still found by a search
    // for it with spaces.
    std::replace(out.begin(), out.end(), '\n', ' ');
    const size_t adds = out.find("--sides adds");
    ASSERT_NE(adds, std::string::npos);
    // The slice runs from "--sides adds" up to " as further sides". Names are searched in it
    // alone, because a library's name elsewhere in the help would not show that the description
    // lists it.
    const std::string further = out.substr(adds, out.find(" as further sides", adds) - adds);
    std::string plain;
    for (const Side& side : AllSides()) {
        const LibraryTraits& traits = TraitsOf(side);
        SCOPED_TRACE(traits.key);
        std::string words = traits.drawnThrough ? traits.drawnThrough : "";
        if (traits.ownProcess)
            words += std::string(words.empty() ? "" : ", ") + "in a process of its own";
        // The space before the key and the comma or bracket after it keep one key from matching
        // inside another: " sdl," is not found in " sdl2,". A library with nothing to say about it
        // has the comma straight after its key.
        const std::string entry = std::string(" ") + traits.key + (words.empty() ? "," : " (" + words + ")");
        EXPECT_NE(out.find(entry), std::string::npos) << entry;
        if (traits.inPlainBenchmark)
            plain += std::string(plain.empty() ? "" : ",") + traits.key;
        else
            EXPECT_NE(further.find(std::string(" ") + traits.name), std::string::npos) << further;
    }
    // The default is put together in the registry's order with commas and no spaces, the form that
    // --sides itself takes.
    EXPECT_NE(out.find("(default: " + plain + ")"), std::string::npos) << plain;
}

}  // namespace
