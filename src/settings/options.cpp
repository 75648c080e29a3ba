/*
 * Turns the command line into an Options, or into an exit status where the program should stop.
 * ParseOptions binds CLI11's options to fields of Options and, where a value needs more reading or
 * depends on others, to a RawOptions. After the parse, ReadLists turns the texts into tests, sides
 * and a duration, and kRules checks how the options go together. SettleDefaults then fills in what
 * was left open, among it the history's path, and kRulesOnTheHistory checks what depends on that
 * path. The order matters, as each step reads what the one before it wrote; the first fault found
 * ends the work with one line on the error stream and status 2.
 */
#include "settings/options.h"

#include "analyse/precision.h"

#include "io/utf8.h"

#include "settings/help.h"

#include "sides/shared/counted_work.h"
#include "sides/shared/workloads.h"
#include "tables/builds.h"
#include "tables/libraries.h"
#include "tables/tests.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <regex>
#include <cstdlib>
#include <ostream>
#include <sstream>

namespace {

// "a, b, c"
std::string NameList(const std::vector<std::string>& names)
{
    // An empty list means no name has been added yet, so the first goes in without a comma before
    // it.
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

// A comma-separated list of entries, each one of names (or, with numbered,
// its place from 1), into indices in the order of names. Nullopt, with the
// reason in error, for an empty list or an unknown entry.
std::optional<std::vector<int>> ParseChoices(const std::string& list, const std::string& option, const char* what,
                                             const std::vector<std::string>& names, bool numbered,
                                             std::string& error)
{
    const int count = static_cast<int>(names.size());
    // One flag per name rather than a list of hits: an entry given twice counts once, and the
    // result comes out in the order of names whatever the order typed. With numbered, "3,1,3" sets
    // flags 2 and 0 and gives the indices 0, 2.
    std::vector<bool> chosen(names.size(), false);
    std::stringstream entries(list);
    std::string entry;
    bool any = false;
    while (std::getline(entries, entry, ',')) {
        // -1 marks an entry that matches nothing. An empty entry between two commas ends up here
        // too and is reported as unknown ''.
        int index = -1;
        for (int i = 0; i < count; ++i)
            if (entry == names[static_cast<size_t>(i)] || (numbered && entry == std::to_string(i + 1)))
                index = i;
        if (index < 0) {
            error = option + ": unknown " + what + " '" + entry + "' (use " + NameList(names) +
                    (numbered ? ", or 1 to " + std::to_string(count) : "") + ")";
            return std::nullopt;
        }
        chosen[static_cast<size_t>(index)] = true;
        any = true;
    }
    // std::getline yields no entry after a final comma, so "a," would read just like "a"; the last
    // character has to be looked at to refuse it. An empty list gives no entries at all and leaves
    // any false.
    if (!any || (!list.empty() && list.back() == ',')) {
        error = option + ": the list is empty or ends with a comma";
        return std::nullopt;
    }
    std::vector<int> indices;
    for (int i = 0; i < count; ++i)
        if (chosen[static_cast<size_t>(i)])
            indices.push_back(i);
    return indices;
}

// Compiled once, on the first call, and shared by both validators. Used with regex_match, so the
// whole text has to fit: "5", "5.", ".5" and "-1e3" do, while "5 ", "inf" and "1e" do not.
const std::regex& DecimalNumber()
{
    static const std::regex decimalNumber(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
    return decimalNumber;
}

// Only a number as a person writes it: the C library would also take "nan",
// which every range check lets through, and "0x10" as 16.
CLI::Validator DecimalOnly()
{
    // The lambda returns an empty text for a good value and the message for a bad one, as CLI11
    // expects of a validator. The range is not looked at here; --noise adds CLI::Range for that.
    return CLI::Validator(
        [](std::string& value) -> std::string {
            return std::regex_match(value, DecimalNumber()) ? "" : "'" + value + "' is not a number";
        },
        "");
}

// A value written as a decimal number (a whole one where whole) within
// [low, high]; otherwise what is wrong with it, in words.
CLI::Validator NumberIn(double low, double high, bool whole)
{
    // The whole form takes neither a point nor an exponent, so --runs refuses "2.0" and "1e3"
    // although both are whole in value.
    static const std::regex wholeNumber(R"([+-]?[0-9]+)");
    const std::regex& decimalNumber = DecimalNumber();
    // Whole bounds go through long long because a stream prints a double with six significant
    // digits by default: the upper bound of --sprites would read 1e+06 instead of 1000000. A bound
    // such as 0.5 is printed as it is.
    const auto plain = [](double number) {
        std::ostringstream text;
        if (number == std::floor(number))
            text << static_cast<long long>(number);
        else
            text << number;
        return text.str();
    };
    const std::string range = plain(low) + " to " + plain(high);
    const std::string description =
        std::string(whole ? "INT" : "FLOAT") + " in [" + plain(low) + " - " + plain(high) + "]";
    // Captured by copy, since CLI11 keeps the validator and calls it during the parse, long after
    // this function's locals are gone. The static wholeNumber needs no capture.
    return CLI::Validator(
        [=](std::string& value) -> std::string {
            if (!std::regex_match(value, whole ? wholeNumber : decimalNumber))
                return "'" + value + "' is not " + (whole ? "a whole number" : "a number");
            const double number = std::strtod(value.c_str(), nullptr);
            // Written as "not inside" so that anything that fails to compare is refused as well. A
            // number too large for a double, such as 1e999, comes back from strtod as infinity and
            // is above every high used here.
            if (!(number >= low && number <= high))
                return value + " is not within " + range;
            return "";
        },
        description);
}

// The trial length of a --precision measurement, unless --seconds is given:
// the shortest whose figures agree with five-second trials, and so the one
// that reaches a precision soonest. Shorter, the rotating sprites would not
// turn far enough for SDL_gfx's boxes to take their average size.
constexpr double kPrecisionTrialSeconds = 0.5;

// Works on its own copy of the text. ParseOptions passes parse errors through it, so that a
// message with line breaks still makes a single line on the error stream.
std::string OneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

}  // namespace

// Only puts the path together; nothing is created or opened here. Nullopt means there is no place
// for a default history, and SettleDefaults then leaves the history path as it was.
std::optional<std::string> DefaultHistoryPath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A variable that is unset, empty or a relative path is passed over, as a relative one would
    // make the history depend on the directory the program starts in. With no usable XDG_DATA_HOME
    // and HOME=/root the result is /root/.local/share/sdl-sfml-bench/history.db.
    if (dataHome && dataHome[0] == '/')
        base = dataHome;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        base = std::string(home) + "/.local/share";
    else
        return std::nullopt;
    return base + "/sdl-sfml-bench/history.db";
}

// Reads either a bare number of seconds or a run of parts with units, and gives nullopt for all
// else, including a total of zero. Signs and exponents fit neither form.
std::optional<double> ParseDuration(const std::string& text)
{
    static const std::regex bareSeconds(R"([0-9]+\.?[0-9]*|\.[0-9]+)");
    // "min" has to stand before "m": the first alternative that fits is taken, so with "m" first
    // "5min" would match as "5m" and the "in" left over would make the whole text fail.
    static const std::regex part(R"(([0-9]+\.?[0-9]*|\.[0-9]+)(h|min|m|s))");
    double seconds = 0;
    if (std::regex_match(text, bareSeconds)) {
        seconds = std::strtod(text.c_str(), nullptr);
    } else {
        // Counts the characters covered so far, so that every part must start where the last one
        // ended. In "1m30s" the parts start at 0 and 2 and cover 5 characters, giving 60 + 30 = 90
        // seconds; in "1m 30s" the second starts at 3 instead of 2 and the text is refused.
        std::ptrdiff_t matched = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), part); it != std::sregex_iterator(); ++it) {
            if (it->position() != matched)
                return std::nullopt;
            matched += it->length();
            const std::string unit = (*it)[2];
            // The 60 stands for both "m" and "min". Parts are simply added up, so their order does
            // not matter and a unit may come twice.
            const double scale = unit == "h" ? 3600 : unit == "s" ? 1 : 60;
            seconds += std::strtod(std::string((*it)[1]).c_str(), nullptr) * scale;
        }
        // Catches what the loop cannot see: a text without any part, the empty one included, and
        // leftovers after the last part, as in "5mx".
        if (matched == 0 || matched != static_cast<std::ptrdiff_t>(text.size()))
            return std::nullopt;
    }
    if (!(seconds > 0))
        return std::nullopt;
    return seconds;
}

// The names are gathered in the order of TestSequence(), so the positions ParseChoices returns
// index that same sequence, and an entry may be a name or a number from 1. The tests come back in
// the sequence's order, which the --sweep rule relies on, and on success there is at least one.
std::optional<std::vector<TestRow>> ParseTestList(const std::string& list, std::string& error)
{
    std::vector<std::string> names;
    for (const TestRow& test : TestSequence())
        names.push_back(test.name);
    const std::optional<std::vector<int>> chosen = ParseChoices(list, "--tests", "test", names, true, error);
    if (!chosen)
        return std::nullopt;
    std::vector<TestRow> tests;
    for (const int position : *chosen)
        tests.push_back(TestSequence()[static_cast<size_t>(position)]);
    return tests;
}

// Reads entries of the form KEY or KEY@FOLDER. The keys of both forms go through ParseChoices as
// one list, which refuses unknown ones and settles the order of the libraries; the folders are
// then looked up library by library. "sdl@/a,sdl" gives the plain library first and the build in
// /a after it, whatever the order typed.
std::optional<std::vector<Side>> ParseSideList(const std::string& list, std::string& error)
{
    const std::vector<Side> all = AllSides();
    std::vector<std::string> keys;
    for (const Side& library : all)
        keys.push_back(library.key);
    // The libraries by name first, as ParseChoices reads them, and the
    // builds given by folder after, each beside its library.
    std::string libraries;
    std::vector<std::string> plain;
    std::vector<std::pair<std::string, std::string>> builds;
    std::stringstream entries(list);
    for (std::string entry; std::getline(entries, entry, ',');) {
        // The first '@' splits the entry, so a folder may hold further ones. It cannot hold a
        // comma, since the list has already been cut at those.
        const size_t at = entry.find('@');
        if (at == std::string::npos) {
            plain.push_back(entry);
            libraries += (libraries.empty() ? "" : ",") + entry;
        } else if (at == 0) {
            // The entry is quoted only up to its first line break, to keep the message on one
            // line; without a break, find gives npos and substr takes it whole.
            error = "--sides: '" + entry.substr(0, entry.find('\n')) + "' names no library before its '@' (use " +
                    NameList(keys) + ", as in sdl@FOLDER)";
            return std::nullopt;
        } else {
            builds.emplace_back(entry.substr(0, at), entry.substr(at + 1));
            libraries += (libraries.empty() ? "" : ",") + builds.back().first;
        }
    }
    // The loop loses a final comma just as the one in ParseChoices does, so it is put back for
    // ParseChoices to refuse.
    if (!list.empty() && list.back() == ',')
        libraries += ",";
    const std::optional<std::vector<int>> indices = ParseChoices(libraries, "--sides", "side", keys, false, error);
    if (!indices)
        return std::nullopt;
    std::vector<Side> sides;
    for (const int index : *indices) {
        const Side& library = all[static_cast<size_t>(index)];
        // Checked for a library that is named only through a folder too: a build in a folder is
        // measured through the side of its library, which must be part of this program.
        if (!IsBuilt(library)) {
            error = "--sides: " + library.key + ": this program was built without its " + library.name +
                    " side, as " + library.name + " was not found (scripts/setup.sh gets it; then build again)";
            return std::nullopt;
        }
        // ParseChoices only says that the key came up in some form. This tells whether it was also
        // given without a folder; "sdl@/a" alone brings in the build and not the plain library.
        if (std::find(plain.begin(), plain.end(), library.key) != plain.end())
            sides.push_back(library);
        for (const auto& [key, folder] : builds) {
            if (key != library.key)
                continue;
            // AddBuildInFolder leaves its reason in error without naming the option, so the prefix
            // is added here. One folder that fails ends the whole list.
            const std::optional<Side> build = AddBuildInFolder(library, folder, error);
            if (!build) {
                error = "--sides: " + error;
                return std::nullopt;
            }
            // Compared as sides rather than as texts, so entries that lead to an equal side are
            // measured once.
            if (std::find(sides.begin(), sides.end(), *build) == sides.end())
                sides.push_back(*build);
        }
    }
    return sides;
}

namespace {

// What the command line gives before it is checked: the lists and texts
// read into the options once the rules between them hold.
struct RawOptions {
    // An empty text or a precision of 0 can mean "not given", but an option may also be given an
    // empty text, so the code asks CLI11's count where that difference matters.
    std::string testList, sideList, maxTime, countWhat;
    double precision = 0;
    bool noSave = false;
};

// The options, in the order --help lists them: how long and how often each
// test runs, and through which sides.
void DefineRunOptions(CLI::App& app, Options& options, RawOptions& raw)
{
    // CLI11 keeps references to options and raw and writes through them during the parse, so both
    // must outlive it. capture_default_str puts the value the field holds at this moment into the
    // help, so the defaults must already be in options.
    app.add_option("-r,--runs", options.runs,
                   "Run the selected tests this many times; with --precision, the most runs of each test (default "
                   "200 there)")
        ->check(NumberIn(1, 1000, true))
        ->capture_default_str();
    // Goes to raw and reaches options only in SettleDefaults. The 0 it starts from lies outside
    // the allowed range, so no default is shown for it.
    app.add_option("-p,--precision", raw.precision,
                   "Run until every ratio's 95% interval lies within this percentage of its figure, on both sides "
                   "(at least 10 runs; --seconds defaults to 0.5 here)")
        ->type_name("PERCENT")
        ->check(NumberIn(0.5, 50, false));
    // Kept as text, without a check here: ReadLists passes it to ParseDuration and words the error
    // itself.
    app.add_option("--max-time", raw.maxTime,
                   "With --precision, stop before a run that would end past this wall time: 90s, 5m, 1h, 1m30s, "
                   "or seconds")
        ->type_name("DURATION");
    app.add_option("-s,--seconds", options.seconds, "Time budget of each side of each test, in seconds")
        ->check(NumberIn(0.1, 3600, false))
        ->capture_default_str();
    app.add_option("-t,--tests", raw.testList, "Comma-separated tests to run, by name or number (default: all)");
    app.add_option("--sides", raw.sideList, SidesOptionHelp());
    app.add_option("-w,--warmup", options.warmup, "Whole runs made first and left out of every figure")
        ->check(NumberIn(0, 1000, true))
        ->capture_default_str();
    app.add_option("-n,--sprites", options.sprites,
                   "Sprites in the field of the three sprite tests, on both sides (the text tests ignore it)")
        ->check(NumberIn(1, 1000000, true))
        ->capture_default_str();
    app.add_flag("--no-wait", options.noWait, "Do not wait for Enter at the end (the prompt is still printed)");
    app.add_flag("-v,--verbose", options.verbose,
                 "One line on the error stream per trial: run, test, side, frames, median frame time; with "
                 "9 runs or more, each ratio's variation from run to run and from block to block in the report; "
                 "the machine's speed in each test (each CPU's blit probe)");
}

void DefineExportOptions(CLI::App& app, Options& options)
{
    app.add_option("--json", options.jsonPath,
                   "Write every run, every frame's time, the summary and the environment as JSON to FILE")
        ->type_name("FILE");
    app.add_option("--csv", options.csvPath, "Write one row per test, run and side as CSV to FILE")->type_name("FILE");
    app.add_option("--markdown", options.markdownPath, "Write the summary as a Markdown table to FILE")
        ->type_name("FILE");
    app.add_option("--html", options.htmlPath,
                   "Write the results as one self-contained HTML page to FILE: the report's figures as tables, and "
                   "charts of the intervals, each side's rate run by run beside the machine's speed, the frame times "
                   "and a sweep")
        ->type_name("FILE");
}

void DefineHistoryOptions(CLI::App& app, Options& options, RawOptions& raw)
{
    // The same field later receives the default path when neither --save nor --no-save is given;
    // historyIsDefault tells the two cases apart.
    app.add_option("--save", options.historyPath,
                   "Add the measurement to the history in FILE (an SQLite database, made if missing), or on the "
                   "PostgreSQL server of a postgresql:// URI, instead of the default one, and end each test of the "
                   "report with its change since the last comparable measurement there")
        ->type_name("FILE|URI");
    app.add_flag("--no-save", raw.noSave, "Keep no history of this measurement (see --save)");
    app.add_option("--show-history", options.showHistoryPath,
                   "Measure nothing: write the history in FILE (or on a server, by its postgresql:// URI) as a page "
                   "to --html's file, each test's figure over time, one series per machine, with intervals and the "
                   "clear changes marked")
        ->type_name("FILE|URI");
    app.add_option("--compare", options.comparePaths,
                   "Measure nothing: report each test's change from the first results file (--json) to the "
                   "second, as --save reports it, and with --json write the changes as JSON")
        ->expected(2)
        ->type_name("FILE");
    app.add_option("--copy-history", options.copyHistoryPaths,
                   "Measure nothing: copy every measurement of the first history (a file, a server's "
                   "postgresql:// URI, or a results file) into the second, made if missing, each once however often "
                   "it is run")
        ->expected(2)
        ->type_name("FROM TO");
    app.add_option("--label", options.label, "Where a history is kept: a name for this measurement (a build, a setting)")
        ->type_name("TEXT");
    app.add_option("--baseline", options.baselineLabel,
                   "Where a history is kept: compare with the newest measurement of this label instead of the last one")
        ->type_name("LABEL");
    // Both checks apply: DecimalOnly for how the number is written, Range for its size. Range
    // alone would not do, for the reason given at DecimalOnly.
    app.add_option("--noise", options.noisePercent,
                   "Where a history is kept, or with --compare: a change smaller than this is within noise, even when its interval leaves out 0 "
                   "(of two counts of work: 0.5 unless given)")
        ->type_name("PERCENT")
        ->check(DecimalOnly())
        ->check(CLI::Range(0.0, 100.0))
        ->capture_default_str();
    app.add_flag("--fail-on-regression", options.failOnRegression,
                 "Exit with status 4 where a side's work per frame rose, or a timed ratio fell clearly, by --noise "
                 "or more since what the report compares with (the history, --baseline, --compare, or an earlier "
                 "build of the library in the same count); the report's last lines say which");
}

void DefineOtherModes(CLI::App& app, Options& options, RawOptions& raw)
{
    app.add_flag("--sweep", options.sweep,
                 "For each selected sprite test, run both sides at 250, 500, 1000, ... sprites, doubling, until "
                 "both fall below 10 fps or the count reaches 256000; --seconds defaults to 2 here");
    // Any text is taken here; a rule in kRules allows only the two words, so that its message can
    // name them.
    app.add_option("--count", raw.countWhat,
                   "Count each side's work per frame instead of timing it: 'instructions', every thread of the "
                   "side's process over --frames frames under Valgrind's callgrind (see below); 'cycles', the same "
                   "with callgrind's cache simulation on, each figure beside its estimated cycles")
        ->type_name("WHAT");
    app.add_option("--frames", options.countedFrames, "With --count: the frames counted on each side")
        ->check(NumberIn(1, kMaxCountedFrames, true))
        ->capture_default_str();
    app.add_flag("--count-x-server", options.countXServer,
                 "With --count: draw each side in a private X server (Xvfb) under callgrind too, and count its work "
                 "for the counted frames as a part of the side's, \"X server: ...\"");
    // The callback runs only if the flag is on the command line, so without it options.allocator
    // keeps the value it came with.
    app.add_flag_callback(
        "--system-allocator", [&options] { options.allocator = AllocatorPolicy::kSystem; },
        "Leave the C library's allocator as the system set it: it then hands freed memory back after a frame "
        "and faults it in again in the next (see docs/findings.md)");
    app.add_flag("--env", options.printEnvironment,
                 "Print the environment (library versions, OpenGL, X server, machine, build) and exit");

}

// The options as the command line gave them, to the rules between them.
struct Given {
    // References, not copies: the one Given made in ParseOptions shows the second set of rules the
    // values SettleDefaults has written in the meantime.
    const CLI::App& app;
    const Options& options;
    const RawOptions& raw;
    // Tells whether the option was typed, not what value it has, so a default filled in later does
    // not count. CLI11 throws for a name that was not defined, so each name used in a rule must
    // match one of the definitions above.
    bool Has(const char* name) const { return app.count(name) > 0; }
};

using Broken = std::optional<std::string>;

// "OPTION: only with OTHER", where option is given without other.
Broken Needs(const Given& given, const char* option, const char* other, const std::string& why = "")
{
    if (given.Has(option) && !given.Has(other))
        return std::string(option) + ": only with " + other + why;
    return std::nullopt;
}

// "OPTION: not with OTHER" and why, for the first of others given with it.
Broken NotWith(const Given& given, const char* option, std::initializer_list<const char*> others, const char* why)
{
    // The order of others decides which one the message names when several are given.
    if (given.Has(option))
        for (const char* other : others)
            if (given.Has(other))
                return std::string(option) + ": not with " + other + why;
    return std::nullopt;
}

// "OPTION: not with OTHER, it measures nothing", for the first option given
// with it that is not among those it takes.
Broken Alone(const Given& given, const char* option, std::initializer_list<std::string> takes)
{
    // Goes through every option the app has, so one added later is refused beside --compare and
    // --copy-history until it is listed in takes. get_name gives the long form, "--runs" for
    // "-r,--runs", so option and takes must use long names too.
    if (given.Has(option))
        for (const CLI::Option* other : given.app.get_options())
            if (other->count() > 0 && other->get_name() != option &&
                std::find(takes.begin(), takes.end(), other->get_name()) == takes.end())
                return std::string(option) + ": not with " + other->get_name() + ", it measures nothing";
    return std::nullopt;
}

// "OPTION: " and what is wrong, where the option is given and it is.
Broken Where(const Given& given, const char* option, bool wrong, const std::string& says)
{
    // The arguments are worked out before the call, even when the option is absent. A condition
    // passed as wrong must therefore test an optional before reading it, as the label rules do.
    if (given.Has(option) && wrong)
        return std::string(option) + ": " + says;
    return std::nullopt;
}

// The rules between the options, each a row, checked in order: the first
// broken is the usage error. Those before the history's default is settled,
// then those that depend on whether a history is kept.
const std::vector<Broken (*)(const Given&)> kRules = {
    [](const Given& g) { return Needs(g, "--max-time", "--precision"); },
    [](const Given& g) { return NotWith(g, "--precision", {"--sweep"}, ", which measures each count --runs times"); },
    [](const Given& g) {
        // --runs alone may be as low as 1; only together with --precision does it act as a cap
        // that must leave room for the minimum.
        return Where(g, "--runs", g.Has("--precision") && g.options.runs < kMinimumPrecisionRuns,
                     "at least " + std::to_string(kMinimumPrecisionRuns) +
                         " with --precision, the fewest runs it stops after");
    },
    [](const Given& g) {
        return Where(g, "--show-history", g.options.htmlPath.empty(), "give the page's file with --html");
    },
    [](const Given& g) {
        return NotWith(g, "--show-history", {"--json", "--csv", "--markdown", "--save"}, ", it measures nothing");
    },
    [](const Given& g) { return Alone(g, "--compare", {"--json", "--noise", "--fail-on-regression"}); },
    [](const Given& g) { return Alone(g, "--copy-history", {}); },
    [](const Given& g) {
        return Where(g, "--count", g.raw.countWhat != "instructions" && g.raw.countWhat != "cycles",
                     "'" + g.raw.countWhat + "' cannot be counted; 'instructions' or 'cycles' can");
    },
    // Alone, a count has frames, not seconds; beside --runs, the runs take them.
    [](const Given& g) {
        // "--count instructions --seconds 2" is refused, while adding "--runs 5" makes it valid,
        // as there are then timed trials for the seconds to apply to.
        for (const char* timed : {"--seconds", "--warmup"})
            if (Broken broken = Where(g, "--count", !g.Has("--runs") && g.Has(timed),
                                      std::string(timed) + " only with --runs, which times the tests too"))
                return broken;
        // An empty Broken rather than std::nullopt: the lambda's return type is deduced, and both
        // returns must have the same one.
        return Broken();
    },
    [](const Given& g) {
        return NotWith(g, "--count", {"--precision", "--sweep", "--baseline"},
                       ", which this version of the count does not carry yet");
    },
    // A CSV holds one table: the runs', or a count's alone.
    [](const Given& g) {
        return Where(g, "--count", g.Has("--csv") && g.Has("--runs"),
                     "--csv of a count alone, not beside --runs (--json, --markdown and --html hold both)");
    },
    [](const Given& g) {
        return NotWith(g, "--fail-on-regression", {"--sweep", "--show-history", "--env"}, ", which compares nothing");
    },
    [](const Given& g) { return Needs(g, "--frames", "--count"); },
    [](const Given& g) { return Needs(g, "--count-x-server", "--count"); },
    [](const Given& g) { return Where(g, "--no-save", g.raw.noSave && g.Has("--save"), "not with --save"); },
};

// These read historyPath as SettleDefaults leaves it, so they cannot run earlier: a measurement
// without --save would seem to keep no history. With --no-save the path stays empty, and "--label
// x --no-save" is refused here.
const std::vector<Broken (*)(const Given&)> kRulesOnTheHistory = {
    [](const Given& g) {
        // The gate judges a build against another in the same count by it too.
        return Where(g, "--noise",
                     !g.Has("--compare") && !g.Has("--fail-on-regression") && g.options.historyPath.empty(),
                     "only with --compare or where a history is kept (--save, or a measurement mode)");
    },
    [](const Given& g) {
        for (const char* withHistory : {"--label", "--baseline"})
            if (Broken broken = Where(g, withHistory, g.options.historyPath.empty(),
                                      "only where a history is kept (--save, or a measurement mode without --no-save)"))
                return broken;
        return Broken();
    },
    [](const Given& g) {
        // A count is let through without a history, because builds of one library in the same
        // count can be compared with each other.
        return Where(g, "--fail-on-regression",
                     !g.Has("--compare") && !g.Has("--count") && g.options.historyPath.empty(),
                     "only with --compare, --count, or where a history is kept (--save, or a measurement mode)");
    },
    [](const Given& g) { return Where(g, "--label", g.options.label && g.options.label->empty(), "empty"); },
    [](const Given& g) {
        // Pointers to the two optionals, so that one loop serves both: *label is the optional and
        // **label its text, read only once the optional is known to be set. The encoding is
        // checked before the control characters.
        for (const auto& [option, label] : {std::pair("--label", &g.options.label),
                                            std::pair("--baseline", &g.options.baselineLabel)}) {
            if (Broken broken = Where(g, option, *label && !IsUtf8(**label), "not UTF-8 text"))
                return broken;
            if (Broken broken = Where(g, option, *label && HoldsControlCharacter(**label),
                                      "holds a control character (a newline), which would break the report's lines"))
                return broken;
        }
        return Broken();
    },
    [](const Given& g) {
        return Where(g, "--baseline", g.options.baselineLabel && g.options.baselineLabel->empty(), "empty");
    },
    // The tests run in the sequence's order, so the first selected tells.
    [](const Given& g) {
        // front() needs at least one test, and it is read even without --sweep. A list from the
        // command line meets this, since ParseChoices refuses an empty one.
        return Where(g, "--sweep", !g.options.tests.front().spriteTest, "no sprite test selected");
    },
};

Broken FirstBroken(const std::vector<Broken (*)(const Given&)>& rules, const Given& given)
{
    // Stops at the first broken rule, so a rule's place in the list decides which message is shown
    // when several are broken.
    for (const auto rule : rules)
        if (Broken broken = rule(given))
            return broken;
    return std::nullopt;
}

// The lists and the duration, read: false, with the reason in error, for
// one that cannot be.
bool ReadLists(const CLI::App& app, const RawOptions& raw, Options& options, std::string& error)
{
    // The count catches --tests given an empty text, which ParseTestList then refuses. Without the
    // option, options.tests stays as it came and testsGiven is not touched.
    if (!raw.testList.empty() || app.count("--tests")) {
        const std::optional<std::vector<TestRow>> tests = ParseTestList(raw.testList, error);
        if (!tests)
            return false;
        options.tests = *tests;
        options.testsGiven = true;
    }
    if (app.count("--sides")) {
        const std::optional<std::vector<Side>> sides = ParseSideList(raw.sideList, error);
        if (!sides)
            return false;
        options.sides = *sides;
    }
    // Assigns and tests in one step: a text that is no duration leaves maxSeconds empty. On any
    // failure here options may already hold the lists read before, so the caller must not go on
    // with it.
    if (app.count("--max-time") && !(options.maxSeconds = ParseDuration(raw.maxTime))) {
        error = "--max-time: '" + raw.maxTime + "' is not a duration such as 90s, 5m, 1h or 1m30s";
        return false;
    }
    return true;
}

// The defaults that depend on what the command line asks for: a precision's
// cap on the runs and its trial length, a sweep's trial length, and the
// history the measurement modes keep without being asked.
void SettleDefaults(const CLI::App& app, const RawOptions& raw, Options& options)
{
    // What the user typed wins: only a missing --runs becomes 200 and only a missing --seconds
    // becomes 0.5. A given --runs has already passed the minimum in kRules.
    if (app.count("--precision")) {
        options.precision = raw.precision;
        if (!app.count("--runs"))
            options.runs = 200;
        if (!app.count("--seconds"))
            options.seconds = kPrecisionTrialSeconds;
    }
    // True for 'cycles' as well as 'instructions'; estimateCycles marks the first. It has to be
    // set before measures is worked out below, which reads it.
    options.countInstructions = app.count("--count") > 0;
    options.estimateCycles = raw.countWhat == "cycles";
    const bool measures = IsMeasurementMode(options) || options.sweep || options.countInstructions;
    const bool measuresNothing = app.count("--show-history") || app.count("--compare") || app.count("--copy-history") ||
                                 options.printEnvironment;
    // A default history is kept only by a run that measures and that gave neither --save nor
    // --no-save. Where DefaultHistoryPath finds no place, no error is raised; the path stays empty
    // and the rules that follow treat the run as one without a history.
    if (measures && !measuresNothing && !raw.noSave && !app.count("--save"))
        if (const std::optional<std::string> path = DefaultHistoryPath()) {
            options.historyPath = *path;
            options.historyIsDefault = true;
        }
    // Recorded separately because noisePercent has a value either way and cannot show whether it
    // was typed.
    options.noiseGiven = app.count("--noise") > 0;
    // Cannot clash with the trial length set for --precision above, since kRules has already
    // refused the two options together.
    if (options.sweep && !app.count("--seconds"))
        options.seconds = 2;
}

}  // namespace

// Nullopt means the options are complete and the program should go on; a number is the status to
// exit with, after help, the version or a usage error has been printed. After a number, options
// may be only partly filled.
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options, std::ostream& out,
                                std::ostream& err)
{
    CLI::App app(ProgramDescription(), "sdl-sfml-bench");
    app.footer(kProgramNotes);
    app.set_version_flag("-V,--version", "sdl-sfml-bench " BENCH_VERSION);
    app.get_formatter()->column_width(28);
    RawOptions raw;
    DefineRunOptions(app, options, raw);
    DefineExportOptions(app, options);
    DefineHistoryOptions(app, options, raw);
    DefineOtherModes(app, options, raw);
    options.plain = argc <= 1;
    // Holds the whole line, the program's own name included.
    options.commandLine.assign(argv, argv + argc);
    const auto usageError = [&err](const std::string& error) {
        err << "sdl-sfml-bench: " << error << " (see --help)" << std::endl;
        return std::optional<int>(2);
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        return usageError(OneLine(e.what()));
    }
    std::string error;
    if (!ReadLists(app, raw, options, error))
        return usageError(error);
    // Made after ReadLists but before the defaults are settled, which its references allow: both
    // sets of rules use it.
    const Given given{app, options, raw};
    if (const Broken broken = FirstBroken(kRules, given))
        return usageError(*broken);
    SettleDefaults(app, raw, options);
    if (const Broken broken = FirstBroken(kRulesOnTheHistory, given))
        return usageError(*broken);
    return std::nullopt;
}
