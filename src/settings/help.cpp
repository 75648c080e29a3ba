/*
 * Supplies the program's help text in three parts: a short description, the help of the --sides
 * option, and the long notes. The first two are built on each call from the registry that
 * Libraries() returns, so the libraries they list follow the registered ones and their traits. The
 * inPlainBenchmark trait divides that registry: libraries with it form the default sides, those
 * without it are named as further sides. The notes are one fixed string and take nothing from the
 * registry, so they have to be kept in step by hand.
 */
#include "settings/help.h"

#include "tables/libraries.h"

#include <vector>

namespace {

// "a, b and c".
std::string InWords(const std::vector<std::string>& items)
{
    // Stays empty for an empty list, and a single item comes back as it is.
    std::string words;
    // The separator goes before the item. For a, b, c the first gets none, the second ", " and the
    // last " and ", giving "a, b and c". The test for the first item has to come before the test
    // for the last, or a list of one would begin with " and ".
    for (size_t i = 0; i < items.size(); ++i)
        words += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return words;
}

}  // namespace

// Fixed sentences around a list read from the registry. Registering a library without the
// inPlainBenchmark trait is enough to have it named here, but the sentences on SDL and SFML are
// plain text and do not follow the registry.
std::string ProgramDescription()
{
    // Collects names as a reader sees them, where SidesOptionHelp lists the keys that are typed.
    std::vector<std::string> further;
    // The traits pointer is followed without a check, here and in SidesOptionHelp, so every
    // registered library needs its traits set. The names keep the registry's order.
    for (const RegisteredLibrary& library : Libraries())
        if (!library.traits->inPlainBenchmark)
            further.emplace_back(library.traits->name);
    // The line breaks are placed by hand. The generated list comes in the last line, after them,
    // so a longer list lengthens that line and leaves the breaks before it where they are.
    return "Draws the same 2D scenes through SDL 1.2 (with SDL_gfx and SDL_ttf) and through SFML, and reports\n"
           "how many frames each displayed within its time budget. Each test opens an 800 x 600 window, first\n"
           "through SDL, then through SFML. --sides adds " +
           InWords(further) + " as further sides.";
}

// Builds the option's help in one pass over the registry: every library with a note on how it
// draws, and the shorter list that the text gives as the default. It only words that default and
// sets nothing.
std::string SidesOptionHelp()
{
    // Both lists begin empty, and that emptiness is what tells the loop to leave out the separator
    // before the first entry.
    std::string libraries, plain;
    // The order of this loop carries meaning. The text below says that the first library given, in
    // this order, is the one the others are compared with, so sorting the list for display would
    // make that sentence wrong.
    for (const RegisteredLibrary& library : Libraries()) {
        const LibraryTraits& traits = *library.traits;
        // drawnThrough may be null, and a std::string cannot be built from a null pointer, so an
        // empty string takes its place. The later steps then test for empty words alone.
        std::string words = traits.drawnThrough ? traits.drawnThrough : "";
        // The comma is needed only after a first note. A library with drawnThrough "X" and a
        // process of its own gets "X, in a process of its own"; without drawnThrough the note
        // starts at "in a process".
        if (traits.ownProcess)
            words += std::string(words.empty() ? "" : ", ") + "in a process of its own";
        // The parentheses appear only when there is something to put in them. With key a without a
        // note and key b with the note "X", the list reads "a, b (X)".
        libraries += std::string(libraries.empty() ? "" : ", ") + traits.key + (words.empty() ? "" : " (" + words + ")");
        // Joined with a bare comma, unlike the list above, because this is a value in the form the
        // option takes, as in the sdl,sdl@... example at the end of the text. A space would split
        // it into two arguments in a shell.
        if (traits.inPlainBenchmark)
            plain += std::string(plain.empty() ? "" : ",") + traits.key;
    }
    // Unlike the description and the notes, these sentences contain no line breaks, so the text is
    // one long line however many libraries it lists. Where the literals meet, the space at the end
    // of one is what separates the words. NAME@FOLDER and the folder in the example are fixed text
    // and are not checked against the registry or the disk.
    return "Comma-separated libraries to run each test through: " + libraries + " (default: " + plain +
           "); the first of them in this order is the one the others are compared with. NAME@FOLDER draws that "
           "library through the build in FOLDER instead, in a process of its own whose dynamic linker finds the "
           "library (and those that depend on it, such as SDL_gfx and SDL_ttf) there first, after the library's own "
           "entry; one library may be given several times, as sdl,sdl@/usr/lib/x86_64-linux-gnu/sdl12-compat";
}

// One string: the compiler joins the adjacent literals, so there must be no comma between them,
// and each line carries its own \n, without which it would run into the next. A bare "\n" makes
// the empty line between topics. The figures are typed in, not read from the code, so a changed
// default must be changed here too. Some stand in more than one place: exit status 4 is under both
// "Gate" and "Exit status", and --noise has a default of 2% for timings under "History" and 0.5%
// for counts under "Counting".
const char* const kProgramNotes =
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
    "not its set-up. Each frame's work is read apart: one with over 5% more than both frames\n"
    "beside it (a shader llvmpipe compiles the first time a frame needs it) is left out of the work\n"
    "per frame and named in the report and the JSON as one-time work.\n"
    "What the X server does for a frame is not counted, unless --count-x-server:\n"
    "then each side draws in a private Xvfb under callgrind too (Debian: apt install xvfb), whose\n"
    "work for the same frames joins the side's as the parts \"X server: LIBRARY\". The frames are\n"
    "the same on every count: frame k is drawn as at k/60 s and the sprite field from one fixed\n"
    "seed. The report gives each side's instructions per frame, the three libraries it did the\n"
    "most of them in (with --verbose, the functions that did most by their own work, and the work\n"
    "below each function of a library the program called), their ratio to the first side's, for\n"
    "a side drawn through another build of an earlier side's library its change against that\n"
    "side (build against build) and the libraries and functions it moved in, and how long the\n"
    "count took; --json holds every library, the 60 costliest functions with their source and\n"
    "line where known, and the entry points; --markdown and --html the tables (the page a chart\n"
    "of each side's work by library), --csv the counts. The counts run as many at once as the\n"
    "program has CPUs.\n"
    "--count cycles is the same count with callgrind's cache simulation on: every figure beside\n"
    "its estimated cycles (each cache hit and access to RAM weighed as the report's last line\n"
    "says), per side, library and function in the report's shares and the JSON, per side in the\n"
    "Markdown and the page; it compares in the history with cycle counts only.\n"
    "With --runs the tests are timed first, as without --count, and the count follows the report,\n"
    "each comparison of work beside the same comparison in time; the JSON holds the count under\n"
    "\"count\", the Markdown and the page add its table (--csv holds one table: a count's alone).\n"
    "--compare BEFORE.json AFTER.json of two counts gives each side's change in instructions per\n"
    "frame: 'changed' from 0.5% on (--noise), 'within noise' below; under a change, the libraries\n"
    "and functions whose work per frame moved most. A count is kept in the history\n"
    "as the measurements are, keyed by what it depends on (the CPU's instruction-set features, the\n"
    "OpenGL renderer, every side's library files, the program's version), not the machine's speed;\n"
    "each test then ends with each side's change since the newest count of the same key, --sprites\n"
    "and --frames (and with the X server counted or not alike), judged the same way.\n"
    "\n"
    "Gate: --fail-on-regression exits 4 where a side's work per frame rose by --noise or more, or a\n"
    "timed ratio (a side's frame rate against the first side's) fell by --noise or more with a\n"
    "clear change (its interval leaves out 0), since what the report compares with: the history's\n"
    "last comparable measurement or count, --baseline's, the first file of --compare, or for a build\n"
    "in --sides the earlier build of its library in the same count. Falls in work and rises in a\n"
    "ratio never fail. The report ends with 'Regression gate: failed (exit status 4):' and a line\n"
    "per regression, or 'Regression gate: passed: ...'; with nothing to compare with (a history's\n"
    "first count) it passes, saying so. scripts/count-gate.sh counts a patched build of a library\n"
    "against its release this way (docs/ci.md).\n"
    "\n"
    "Ctrl-C or SIGTERM ends the trial under way within one frame. With one run the program then\n"
    "stops; with more it reports the runs that completed. Exports and the history are written\n"
    "either way, with the runs that completed; a count's tests not yet begun read 'not reached:\n"
    "interrupted'. The exit status is 128 + the signal's number (130 for Ctrl-C, 143 for SIGTERM).\n"
    "\n"
    "Exit status: 0 on success, 1 when an export or the history could not be written at the end, 2\n"
    "for a usage error, an export path that cannot be used, a history that cannot be used or\n"
    "reached, a results file that --compare or --copy-history cannot read, or no folder that can\n"
    "be made for a count's files (TMPDIR), 3 when --count without --runs counted nothing (every\n"
    "side of every test failed; the report says why), 4 with --fail-on-regression where something\n"
    "regressed and nothing else went wrong. --copy-history exits 1 when a measurement\n"
    "cannot be written; those before it are copied.";
