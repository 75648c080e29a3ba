/*
 * Turns the command line into an Options value, or into an exit status for help, the version or a
 * usage error. ParseOptions declares the options with CLI11, where the validators from NumberIn
 * check numbers during the parse; lists and durations arrive as text and go through ParseTestList,
 * ParseSideList and ParseDuration afterwards. Checks of options against each other follow, and
 * their order matters: the default history path is settled before the options that need a history
 * are judged. The first error found ends the work with status 2.
 */
#include "settings/options.h"

#include "sides/shared/counted_work.h"
#include "sides/shared/workloads.h"
#include "tables/builds.h"
#include "tables/tests.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <regex>
#include <cstdlib>
#include <ostream>
#include <sstream>

namespace {

const char* const kDescription =
    "Draws the same 2D scenes through SDL 1.2 (with SDL_gfx and SDL_ttf) and through SFML, and reports\n"
    "how many frames each displayed within its time budget. Each test opens an 800 x 600 window, first\n"
    "through SDL, then through SFML. --sides adds SDL2's own renderer and Allegro 5 as further sides.";

// Values set in the code are repeated here as plain text, such as the 200 runs and 0.5 s that
// --precision defaults to. Nothing ties the two together, so a change in ParseOptions has to be
// made here as well.
const char* const kFooter =
    "Tests, by name or number: 1 sprites, 2 alpha-sprites, 3 rotating-sprites, 4 static-text,\n"
    "5 dynamic-text. They always run in this order.\n"
    "\n"
    "With one run the report comes test by test: the two frame counts and the SFML count as a\n"
    "percentage of the SDL count. With more runs the sides take turns going first (SDL first in\n"
    "odd runs of two sides), and the report comes at the end: per side the median count, its range and frame\n"
    "times; the ratio of the sides' frame rates (the geometric mean of the per-run ratios) with its\n"
    "95% confidence interval; a verdict; each side's start-up time (its first frames, up to the\n"
    "first within 25% of the steady pace); and the ratio of the rates after start-up, with its own\n"
    "interval. From 9 runs on the runs are also taken in blocks of consecutive runs (n^0.7 runs\n"
    "each), and where the blocks' means give the wider interval, the interval is drawn from the\n"
    "blocks: runs that follow each other share the machine's state of the moment, and so do the\n"
    "tests of a run, so how far the blocks scatter beyond the runs is pooled over the tests. Once\n"
    "the history holds 5 measurements of the same kind on the machine, the interval is drawn from\n"
    "how far their figures scatter; a measurement longer than all of them gets none narrower than\n"
    "that spread allows at its length. The report says where each interval came from. --verbose\n"
    "adds the variation at both levels, and a warning names the tests whose blocks differed beyond\n"
    "chance.\n"
    "Before each trial every CPU blends one window-sized image into another: the time it takes\n"
    "follows the speed of the cache the CPUs share, which on a shared machine swings for minutes at a\n"
    "time and carries the SDL side's frames with it. --verbose shows each test's median, and where\n"
    "a history is kept a later measurement names, once, the CPUs whose median moved by more than 10%\n"
    "and the tests where they did.\n"
    "\n"
    "--precision P runs each test until the 95% interval of each of its ratios lies within P% of its\n"
    "figure on both sides: after each run the tests not yet known run again, the others stop. A test\n"
    "stops after no fewer than 10 runs and once its interval is within 90% of the goal, so that an\n"
    "interval that came out narrow by chance rarely ends it. --runs is then the cap on each test's\n"
    "runs (default 200), --max-time a cap on the wall time (no run is started that would end past\n"
    "it at the pace so far), and trials are 0.5 s unless --seconds is given. The report's first line\n"
    "says what ended the measurement, and each test's last line the precision it reached.\n"
    "\n"
    "The C library's allocator keeps freed memory for the trials (--system-allocator: as the system\n"
    "set it). With options, when the X server is local and pinned to one CPU, SDL trials run on that\n"
    "CPU and the others on every CPU; --env shows both.\n"
    "\n"
    "--sweep runs each selected sprite test at 250, 500, 1000, ... sprites and reports per test a\n"
    "table of frames per second (the median over --runs) for each side, the slope of log fps\n"
    "against log sprites over the larger half of the counts (-1: cost in proportion to the\n"
    "sprites; near 0: a fixed cost per frame), and the sprites each side holds at 60 and at 30\n"
    "fps, interpolated on log-log axes. The text tests do not depend on the count and are skipped.\n"
    "\n"
    "Exports: --json, --csv, --markdown and --html each take a FILE, or - for standard output in\n"
    "place of the report. Every path is checked before the first test; each file is written at\n"
    "the end under a temporary name beside it, then renamed into place. The HTML page carries its\n"
    "charts' script (Chart.js) inline and fetches nothing; its tables show every figure without\n"
    "it. With any option the program also warns on the error stream where the figures say less\n"
    "than they seem to: a build without optimisation, a software OpenGL renderer, frames paced by\n"
    "a display's refresh, a machine whose speed changed during the measurement.\n"
    "\n"
    "History page: --show-history FILE --html PAGE measures nothing and writes the history in FILE\n"
    "as one page: each test's figure over time with its interval, one series per machine, the\n"
    "clear changes ringed, a clicked point's measurement shown.\n"
    "\n"
    "Two results files: --compare BEFORE.json AFTER.json measures nothing and reports each test's\n"
    "change from the first (--json) to the second as the history reports it, from what the files\n"
    "hold; with --json FILE it writes the changes as JSON, --noise sets what is within noise. It\n"
    "warns where the settings the rates depend on, or the environments, differ.\n"
    "\n"
    "History: --runs, --precision, --sweep and --count add each measurement to a history kept without asking,\n"
    "$XDG_DATA_HOME/sdl-sfml-bench/history.db (~/.local/share/sdl-sfml-bench/history.db where\n"
    "XDG_DATA_HOME is unset), made on first use; --save FILE names another (and saves a single run\n"
    "too), --no-save keeps none. A default history that cannot be written is a warning and the\n"
    "measurement goes on. The history is an SQLite database: the settings, environment, every trial\n"
    "with each frame's time and every figure, in one transaction; programs saving to one file at\n"
    "once all land. --save postgresql://USER@HOST:PORT/DATABASE (or postgres://, with libpq's\n"
    "parameters such as ?sslmode=require) keeps it on a PostgreSQL server instead, the same tables,\n"
    "made on first use, where many machines save at once; the password comes from libpq's password\n"
    "file (~/.pgpass) or PGPASSWORD, as libpq reads them, and is never shown. Where the history\n"
    "holds an earlier measurement of the same test on the same machine (CPU, OpenGL renderer,\n"
    "libraries, kernel) with the same --seconds, --sprites and allocator, each test of the report\n"
    "ends with the change since then: of each ratio, from the two intervals, and of each side's\n"
    "frame rate, from the two measurements' runs, each with a 95% interval and 'changed', 'no clear\n"
    "change' or 'within noise' (smaller than --noise, default 2%). --baseline LABEL compares with\n"
    "the newest measurement labelled LABEL (--label) instead. scripts/history.py tabulates, charts\n"
    "and merges history files. A file or database that is not this program's history, or of a newer\n"
    "one, or one asked for with --save that cannot be written or reached, is a usage error, found\n"
    "before the first test, and it is left as it was.\n"
    "\n"
    "Copying: --copy-history FROM TO measures nothing and copies every measurement of the history\n"
    "FROM (a file or a server), or of a results file (--json), into the history TO (made if\n"
    "missing), each in one transaction and each once however often it is run: a machine that\n"
    "measured offline hands its file to the server later, or a server's history is taken home.\n"
    "\n"
    "Counting: --count instructions times nothing. Each side of each selected test draws in a process\n"
    "of its own under Valgrind's callgrind (Debian: apt install valgrind): one frame, then --frames\n"
    "frames (default 5) whose instructions are counted in every thread of the process, the OpenGL\n"
    "rasteriser's among them (Mesa's llvmpipe pinned to 2 threads unless LP_NUM_THREADS is set),\n"
    "not its set-up. What the X server does for a frame is not counted. The frames are the same on\n"
    "every count: frame k is drawn as at k/60 s and the sprite field from one fixed seed. The report\n"
    "gives each side's instructions per frame and their ratio to the first side's, and how long the\n"
    "count took; --json, --csv, --markdown and --html write the same. The counts run as many at once\n"
    "as the program has CPUs.\n"
    "With --runs the tests are timed first, as without --count, and the count follows the report,\n"
    "each comparison of work beside the same comparison in time; the JSON holds the count under\n"
    "\"count\", the Markdown and the page add its table (--csv holds one table: a count's alone).\n"
    "--compare BEFORE.json AFTER.json of two counts gives each side's change in instructions per\n"
    "frame: 'changed' from 0.5% on (--noise), 'within noise' below. A count is kept in the history\n"
    "as the measurements are, keyed by what it depends on (the CPU's instruction-set features, the\n"
    "OpenGL renderer, every side's library files, the program's version), not the machine's speed;\n"
    "each test then ends with each side's change since the newest count of the same key, --sprites\n"
    "and --frames, judged the same way.\n"
    "\n"
    "Ctrl-C or SIGTERM ends the trial under way within one frame. With one run the program then\n"
    "stops; with more it reports the runs that completed. Exports and the history are written\n"
    "either way, with the runs that completed. The exit status is 128 + the signal's number (130\n"
    "for Ctrl-C, 143 for SIGTERM).\n"
    "\n"
    "Exit status: 0 on success, 1 when an export or the history could not be written at the end, 2\n"
    "for a usage error, an export path that cannot be used, a history that cannot be used or\n"
    "reached, or a results file that --compare or --copy-history cannot read. --copy-history\n"
    "exits 1 when a measurement cannot be written; those before it are copied.";

// "a, b, c"
std::string NameList(const std::vector<std::string>& names)
{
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
    // One flag per name, rather than a list of what was read, gives the two properties callers
    // build on: the result is in the order of names, and an entry given twice counts once. With
    // numbered, "3,1,3" sets the first and third flags and returns the indices 0 and 2.
    std::vector<bool> chosen(names.size(), false);
    std::stringstream entries(list);
    std::string entry;
    bool any = false;
    while (std::getline(entries, entry, ',')) {
        int index = -1;
        // Names are compared in full, case included. Numbers are compared as text, so "1" matches
        // the first name while "01" matches nothing.
        for (int i = 0; i < count; ++i)
            if (entry == names[static_cast<size_t>(i)] || (numbered && entry == std::to_string(i + 1)))
                index = i;
        // An empty entry between two commas ends here too, as an unknown name in empty quotes.
        if (index < 0) {
            error = option + ": unknown " + what + " '" + entry + "' (use " + NameList(names) +
                    (numbered ? ", or 1 to " + std::to_string(count) : "") + ")";
            return std::nullopt;
        }
        chosen[static_cast<size_t>(index)] = true;
        any = true;
    }
    // getline yields no entry after a final comma, so "1,2," would pass as "1,2" without the
    // second test. The first test catches an empty list, for which the loop does not run at all. A
    // returned list therefore holds at least one index.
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

// A value written as a decimal number (a whole one where whole) within
// [low, high]; otherwise what is wrong with it, in words.
CLI::Validator NumberIn(double low, double high, bool whole)
{
    // The patterns are static, so they are compiled once, and the validator's lambda can use them
    // after this function has returned. A sign is allowed so that "-3" is refused for its range,
    // which tells the user more than being called no number.
    static const std::regex wholeNumber(R"([+-]?[0-9]+)");
    static const std::regex decimalNumber(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
    const auto plain = [](double number) {
        std::ostringstream text;
        // A whole bound goes through an integer because a stream would write the double 1000000 as
        // 1e+06.
        if (number == std::floor(number))
            text << static_cast<long long>(number);
        else
            text << number;
        return text.str();
    };
    // Both texts are built now and copied, the range into the lambda and the description into the
    // validator, since the validator runs later, during the parse.
    const std::string range = plain(low) + " to " + plain(high);
    const std::string description =
        std::string(whole ? "INT" : "FLOAT") + " in [" + plain(low) + " - " + plain(high) + "]";
    return CLI::Validator(
        [=](std::string& value) -> std::string {
            // The pattern has to come before strtod, which would also take "0x10", "inf" or "nan"
            // and would stop without complaint at trailing text, reading "5x" as 5.
            if (!std::regex_match(value, whole ? wholeNumber : decimalNumber))
                return "'" + value + "' is not " + (whole ? "a whole number" : "a number");
            const double number = std::strtod(value.c_str(), nullptr);
            // Written as a negation so that a value that compares false with everything would be
            // refused too. A number too large for a double, such as 1e999, becomes infinity and
            // falls outside the range.
            if (!(number >= low && number <= high))
                return value + " is not within " + range;
            // CLI11 takes an empty string as success and other text as the error message.
            return "";
        },
        description);
}

// The trial length of a --precision measurement, unless --seconds is given:
// the shortest whose figures agree with five-second trials, and so the one
// that reaches a precision soonest. Shorter, the rotating sprites would not
// turn far enough for SDL_gfx's boxes to take their average size.
constexpr double kPrecisionTrialSeconds = 0.5;

std::string OneLine(std::string text)
{
    // CLI11's messages may span lines; with the newlines replaced, a usage error stays on one line
    // of the error stream.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

}  // namespace

std::optional<std::string> DefaultHistoryPath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    // Relative paths are passed over in both variables, since they would make the history depend
    // on the directory the program is started from. XDG_DATA_HOME wins when it is absolute; if
    // HOME is not absolute either, there is no default path, and ParseOptions then goes on without
    // a history rather than failing.
    if (dataHome && dataHome[0] == '/')
        base = dataHome;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        base = std::string(home) + "/.local/share";
    else
        return std::nullopt;
    return base + "/sdl-sfml-bench/history.db";
}

std::optional<double> ParseDuration(const std::string& text)
{
    static const std::regex bareSeconds(R"([0-9]+\.?[0-9]*|\.[0-9]+)");
    // "min" stands before "m" because the alternatives are tried in order: with "m" first, "5min"
    // would match as "5m" and leave "in" over, and the text would be refused.
    static const std::regex part(R"(([0-9]+\.?[0-9]*|\.[0-9]+)(h|min|m|s))");
    double seconds = 0;
    if (std::regex_match(text, bareSeconds)) {
        seconds = std::strtod(text.c_str(), nullptr);
    } else {
        // Counts the characters covered so far, to make sure that the parts follow each other
        // without a gap. In "1m30s" the first part covers 0 to 2 and the second starts at 2 and
        // ends at 5, the length of the text, for 60 + 30 = 90 seconds. In "1m 30s" the second part
        // starts at 3, not at 2, and the text is refused.
        std::ptrdiff_t matched = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), part); it != std::sregex_iterator(); ++it) {
            if (it->position() != matched)
                return std::nullopt;
            matched += it->length();
            const std::string unit = (*it)[2];
            // What is neither "h" nor "s" must be "m" or "min", the pattern allowing nothing else,
            // and both are 60 seconds.
            const double scale = unit == "h" ? 3600 : unit == "s" ? 1 : 60;
            seconds += std::strtod(std::string((*it)[1]).c_str(), nullptr) * scale;
        }
        // Catches what the loop cannot: an empty text, where nothing matched, and a tail after the
        // last part, as in "1h30", where 2 of 4 characters are covered. A bare number counts as
        // seconds only when it stands alone.
        if (matched == 0 || matched != static_cast<std::ptrdiff_t>(text.size()))
            return std::nullopt;
    }
    // A duration of zero is refused like a malformed one, so a value returned is above 0.
    if (!(seconds > 0))
        return std::nullopt;
    return seconds;
}

std::optional<std::vector<int>> ParseTestList(const std::string& list, std::string& error)
{
    // Numbers are accepted beside names here, unlike in ParseSideList, and the indices returned
    // are places in kWorkloadNames.
    return ParseChoices(list, "--tests", "test", std::vector<std::string>(kWorkloadNames, kWorkloadNames + kWorkloadCount),
                        true, error);
}

std::optional<std::vector<Side>> ParseSideList(const std::string& list, std::string& error)
{
    // ParseChoices returns places in this list, and further down they are cast to Side. That holds
    // only while AllSides gives the libraries in the order of their enum values, starting at 0.
    std::vector<std::string> keys;
    for (const Side library : AllSides())
        keys.push_back(SideKey(library));
    // The libraries by name first, as ParseChoices reads them, and the
    // builds given by folder after, each beside its library.
    std::string libraries;
    // The entries are sorted into two lists while a third text keeps just the library names for
    // ParseChoices. "sdl@/a,sdl" gives plain "sdl", one build of sdl in /a, and the text
    // "sdl,sdl", which selects the library once. The result is the library's own entry and then
    // the build, though the build was written first.
    std::vector<std::string> plain;
    std::vector<std::pair<std::string, std::string>> builds;
    std::stringstream entries(list);
    for (std::string entry; std::getline(entries, entry, ',');) {
        // The first @ splits the entry, so a folder may hold further ones. It cannot hold a comma,
        // because the list has been split at commas already.
        const size_t at = entry.find('@');
        if (at == std::string::npos) {
            plain.push_back(entry);
            libraries += (libraries.empty() ? "" : ",") + entry;
        } else {
            builds.emplace_back(entry.substr(0, at), entry.substr(at + 1));
            libraries += (libraries.empty() ? "" : ",") + builds.back().first;
        }
    }
    // The rebuilt text has lost a final comma, so it is put back for ParseChoices to refuse.
    if (!list.empty() && list.back() == ',')
        libraries += ",";
    // The library names are checked as a whole before a folder is handed to AddBuildInFolder, so a
    // misspelt library is reported without a build having been added.
    const std::optional<std::vector<int>> indices = ParseChoices(libraries, "--sides", "side", keys, false, error);
    if (!indices)
        return std::nullopt;
    std::vector<Side> sides;
    for (const int index : *indices) {
        const Side library = static_cast<Side>(index);
        // The library itself is listed only if it was named without a folder: "sdl@/a" alone
        // selects the build and leaves the plain library out.
        if (std::find(plain.begin(), plain.end(), SideKey(library)) != plain.end())
            sides.push_back(library);
        // Goes through the builds in the order given and takes those of the current library, so
        // several builds of one library keep the order of the command line.
        for (const auto& [key, folder] : builds) {
            if (key != SideKey(library))
                continue;
            const std::optional<Side> build = AddBuildInFolder(library, folder, error);
            if (!build) {
                // AddBuildInFolder leaves its reason in error; the option's name is put in front,
                // as ParseChoices does for its own messages.
                error = "--sides: " + error;
                return std::nullopt;
            }
            // Where two entries lead to the same Side it is kept once, so the others are not
            // compared with a duplicate of it.
            if (std::find(sides.begin(), sides.end(), *build) == sides.end())
                sides.push_back(*build);
        }
    }
    return sides;
}

std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options, std::ostream& out,
                                std::ostream& err)
{
    CLI::App app(kDescription, "sdl-sfml-bench");
    app.footer(kFooter);
    app.set_version_flag("-V,--version", "sdl-sfml-bench " BENCH_VERSION);
    app.get_formatter()->column_width(28);
    std::string testList, sideList, maxTime;
    // Parsed into a local first and copied to options only when --precision was given, so that
    // this 0 is not taken for a goal.
    double precision = 0;
    // CLI11 writes straight into the fields of options. capture_default_str takes the default
    // shown in the help from the field as it stands at this call, so options must hold its
    // defaults before ParseOptions is entered.
    app.add_option("-r,--runs", options.runs,
                   "Run the selected tests this many times; with --precision, the most runs of each test (default "
                   "200 there)")
        ->check(NumberIn(1, 1000, true))
        ->capture_default_str();
    app.add_option("-p,--precision", precision,
                   "Run until every ratio's 95% interval lies within this percentage of its figure, on both sides "
                   "(at least 10 runs; --seconds defaults to 0.5 here)")
        ->type_name("PERCENT")
        ->check(NumberIn(0.5, 50, false));
    // Taken as text without a check here; ParseDuration reads it after the parse, when an error
    // can quote the value and name the accepted forms.
    app.add_option("--max-time", maxTime,
                   "With --precision, stop before a run that would end past this wall time: 90s, 5m, 1h, 1m30s, "
                   "or seconds")
        ->type_name("DURATION");
    app.add_option("-s,--seconds", options.seconds, "Time budget of each side of each test, in seconds")
        ->check(NumberIn(0.1, 3600, false))
        ->capture_default_str();
    app.add_option("-t,--tests", testList, "Comma-separated tests to run, by name or number (default: all)");
    app.add_option("--sides", sideList,
                   "Comma-separated libraries to run each test through: sdl (SDL 1.2), sfml, sdl2 (SDL2's renderer, "
                   "in a process of its own), allegro (Allegro 5) (default: sdl,sfml); the first of them in this "
                   "order is the one the others are compared with. NAME@FOLDER draws that library through the "
                   "build in FOLDER instead, in a process of its own whose dynamic linker finds the library (and "
                   "those that depend on it, such as SDL_gfx and SDL_ttf) there first, after the library's own "
                   "entry; one library may be given several times, as sdl,sdl@/usr/lib/x86_64-linux-gnu/sdl12-compat");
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
    app.add_option("--save", options.historyPath,
                   "Add the measurement to the history in FILE (an SQLite database, made if missing), or on the "
                   "PostgreSQL server of a postgresql:// URI, instead of the default one, and end each test of the "
                   "report with its change since the last comparable measurement there")
        ->type_name("FILE|URI");
    // A local, since it takes effect only in this function, by leaving the history path unset.
    bool noSave = false;
    app.add_flag("--no-save", noSave, "Keep no history of this measurement (see --save)");
    app.add_option("--show-history", options.showHistoryPath,
                   "Measure nothing: write the history in FILE (or on a server, by its postgresql:// URI) as a page "
                   "to --html's file, each test's figure over time, one series per machine, with intervals and the "
                   "clear changes marked")
        ->type_name("FILE|URI");
    // expected(2) makes CLI11 refuse a single path. The order of the two is kept, the first being
    // the earlier measurement.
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
    app.add_option("--noise", options.noisePercent,
                   "Where a history is kept, or with --compare: a change smaller than this is within noise, even when its interval leaves out 0 "
                   "(of two counts of work: 0.5 unless given)")
        ->type_name("PERCENT")
        ->check(CLI::Range(0.0, 100.0))
        ->capture_default_str();
    app.add_flag("--sweep", options.sweep,
                 "For each selected sprite test, run both sides at 250, 500, 1000, ... sprites, doubling, until "
                 "both fall below 10 fps or the count reaches 256000; --seconds defaults to 2 here");
    std::string countWhat;
    // The word is read as free text and compared with "instructions" after the parse, so that the
    // error can say what can be counted.
    app.add_option("--count", countWhat,
                   "Count each side's work per frame instead of timing it: 'instructions', every thread of the "
                   "side's process over --frames frames under Valgrind's callgrind (see below)")
        ->type_name("WHAT");
    app.add_option("--frames", options.countedFrames, "With --count: the frames counted on each side")
        ->check(NumberIn(1, kMaxCountedFrames, true))
        ->capture_default_str();
    // A callback, because the flag stands for an enum value and not for true. It runs during the
    // parse and holds options by reference, which is sound as options outlives app.
    app.add_flag_callback(
        "--system-allocator", [&options] { options.allocator = AllocatorPolicy::kSystem; },
        "Leave the C library's allocator as the system set it: it then hands freed memory back after a frame "
        "and faults it in again in the next (see docs/findings.md)");
    app.add_flag("--env", options.printEnvironment,
                 "Print the environment (library versions, OpenGL, X server, machine, build) and exit");

    // argc counts the program's own name, so 1 or less means that no option was given.
    options.plain = argc <= 1;
    options.commandLine.assign(argv, argv + argc);
    // Prints the reason and hands back the exit status 2, so a check can report and leave in one
    // return. By then options may be partly filled and should not be used; only a nullopt at the
    // end says that it is complete.
    const auto usageError = [&err](const std::string& error) {
        err << "sdl-sfml-bench: " << error << " (see --help)" << std::endl;
        return std::optional<int>(2);
    };
    // In CLI11 the requests for help and version are exceptions derived from ParseError, so they
    // have to be caught before it, or --help would come out as a usage error. For them app.exit
    // prints the text to out and gives the status 0.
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
    // The count is asked as well as the text, so that --tests with an empty value is refused by
    // the parser instead of quietly meaning the default tests.
    if (!testList.empty() || app.count("--tests")) {
        const std::optional<std::vector<int>> tests = ParseTestList(testList, error);
        if (!tests)
            return usageError(error);
        options.tests = *tests;
        options.testsGiven = true;
    }
    // Without --sides, options.sides keeps the value the caller gave it.
    if (app.count("--sides")) {
        const std::optional<std::vector<Side>> sides = ParseSideList(sideList, error);
        if (!sides)
            return usageError(error);
        options.sides = *sides;
    }
    if (app.count("--max-time")) {
        // The duration is read before the check for --precision, so a malformed value is reported
        // first even where the option does not belong.
        options.maxSeconds = ParseDuration(maxTime);
        if (!options.maxSeconds)
            return usageError("--max-time: '" + maxTime + "' is not a duration such as 90s, 5m, 1h or 1m30s");
        if (!app.count("--precision"))
            return usageError("--max-time: only with --precision");
    }
    // With a goal, runs changes its meaning from the number of runs to a cap. It becomes 200
    // unless given, and a given cap below kMinimumPrecisionRuns is refused, because the
    // measurement could then not reach the fewest runs it may stop after. The count of --runs has
    // to be asked, since the field alone does not tell a default from a given value.
    if (app.count("--precision")) {
        if (options.sweep)
            return usageError("--precision: not with --sweep, which measures each count --runs times");
        options.precision = precision;
        if (!app.count("--runs"))
            options.runs = 200;
        else if (options.runs < kMinimumPrecisionRuns)
            return usageError("--runs: at least " + std::to_string(kMinimumPrecisionRuns) +
                              " with --precision, the fewest runs it stops after");
        // An explicit --seconds is left alone; only the default gives way to the shorter trials.
        if (!app.count("--seconds"))
            options.seconds = kPrecisionTrialSeconds;
    }
    // The page is this mode's one output, so --html is required. The options listed below are
    // refused because they would write or save a measurement that is not made; others are not
    // checked here.
    if (app.count("--show-history")) {
        if (options.htmlPath.empty())
            return usageError("--show-history: give the page's file with --html");
        for (const char* other : {"--json", "--csv", "--markdown", "--save"})
            if (app.count(other))
                return usageError(std::string("--show-history: not with ") + other + ", it measures nothing");
    }
    if (app.count("--compare")) {
        // Goes through the registered options instead of naming the forbidden ones, so an option
        // added later is refused with --compare until it is listed here. get_name gives the long
        // name, so -r is reported as --runs.
        for (const CLI::Option* other : app.get_options())
            if (other->count() > 0 && other->get_name() != "--compare" && other->get_name() != "--json" &&
                other->get_name() != "--noise")
                return usageError("--compare: not with " + other->get_name() + ", it measures nothing");
    }
    if (app.count("--copy-history")) {
        // As for --compare, but with no option let through beside it.
        for (const CLI::Option* other : app.get_options())
            if (other->count() > 0 && other->get_name() != "--copy-history")
                return usageError("--copy-history: not with " + other->get_name() + ", it measures nothing");
    }
    if (app.count("--count")) {
        // Compared exactly, so an empty or differently written word is refused.
        if (countWhat != "instructions")
            return usageError("--count: '" + countWhat + "' cannot be counted; 'instructions' can");
        options.countInstructions = true;
        // Alone, a count has frames, not seconds; beside --runs, the runs take them.
        if (!app.count("--runs"))
            for (const char* timed : {"--seconds", "--warmup"})
                if (app.count(timed))
                    return usageError(std::string("--count: ") + timed + " only with --runs, which times the tests too");
        // These three are refused with a count whether or not --runs is given, while --seconds and
        // --warmup above are refused only without it.
        for (const char* other : {"--precision", "--sweep", "--baseline"})
            if (app.count(other))
                return usageError(std::string("--count: not with ") + other +
                                  ", which this version of the count does not carry yet");
        // A CSV holds one table: the runs', or a count's alone.
        if (app.count("--csv") && app.count("--runs"))
            return usageError("--count: --csv of a count alone, not beside --runs (--json, --markdown and --html hold both)");
    } else if (app.count("--frames")) {
        // Reached only without --count, where a number of frames to count would have no effect.
        return usageError("--frames: only with --count");
    }
    // Checked before the default path is filled in, after which a path would no longer show that
    // --save was given.
    if (noSave && app.count("--save"))
        return usageError("--no-save: not with --save");
    // The measurement modes keep a history without being asked.
    if ((IsMeasurementMode(options) || options.sweep || options.countInstructions) && !noSave && !app.count("--save") &&
        !app.count("--show-history") && !app.count("--compare") && !app.count("--copy-history") &&
        !options.printEnvironment)
        if (const std::optional<std::string> path = DefaultHistoryPath()) {
            // Reached in the modes that keep a history, when neither --save nor --no-save was
            // given. historyIsDefault records that the user did not name this path, which the help
            // text treats more mildly: a default history that cannot be written is a warning, a
            // named one an error.
            options.historyPath = *path;
            options.historyIsDefault = true;
        }
    // Kept beside the value because noisePercent holds a default either way, and the help gives
    // counts of work a different default, 0.5, unless --noise was given.
    options.noiseGiven = app.count("--noise") > 0;
    // This and the next check look at historyPath, so they must stay below the step that fills in
    // the default. Moved above it, they would refuse --noise or --label with --runs alone, which
    // keeps a history without --save.
    if (!app.count("--compare") && app.count("--noise") && options.historyPath.empty())
        return usageError("--noise: only with --compare or where a history is kept (--save, or a measurement mode)");
    for (const char* withSave : {"--label", "--baseline"})
        if (app.count(withSave) && options.historyPath.empty())
            return usageError(std::string(withSave) +
                              ": only where a history is kept (--save, or a measurement mode without --no-save)");
    // The loop goes over pointers to the two fields, so that comparing the address tells which
    // option the message should name. A label left out is nullopt and passes; one given as an
    // empty text is refused.
    for (const std::optional<std::string>* text : {&options.label, &options.baselineLabel})
        if (*text && (*text)->empty())
            return usageError(std::string(text == &options.label ? "--label" : "--baseline") + ": empty");
    // As with --precision, the mode's own trial length applies only where --seconds was not given.
    if (options.sweep && !app.count("--seconds"))
        options.seconds = 2;
    // The tests run in the sequence's order, so the first selected tells.
    if (options.sweep && !TestAt(options.tests.front()).spriteTest)
        return usageError("--sweep: no sprite test selected");
    // No exit status: the options are complete and the caller can go on with them.
    return std::nullopt;
}
