#pragma once

// The command line. Without arguments the program is the plain benchmark:
// every test once, five seconds a side, the report as it goes, and a wait
// for Enter at the end.

#include "process/allocator.h"
#include "tables/sides.h"
#include "tables/tests.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The frames a count of work counts on each side, unless --frames says: as
// many as repeat a count to well within half a per cent while the slowest
// count (SDL's rotating sprites) stays within a minute or two here.
constexpr int kDefaultCountedFrames = 5;

struct Options {
    int runs = 1;
    double seconds = 5.0;  // 2 in a sweep unless given
    std::vector<TestRow> tests = TestSequence();  // in the sequence's order
    std::vector<Side> sides = DefaultSides();  // the first is the one the others are compared with
    // --precision: runs go on until every ratio is known to within this
    // percentage; runs is then the cap per test.
    std::optional<double> precision;
    std::optional<double> maxSeconds;  // --max-time: a cap on the wall time of a --precision measurement
    int warmup = 0;
    int sprites = 2000;  // in the field of each sprite test
    bool noWait = false;
    bool verbose = false;
    std::string jsonPath, csvPath, markdownPath, htmlPath;  // empty: not asked for; "-": standard output
    std::vector<std::string> commandLine;  // the program's arguments as given, for the exports that show them
    // --save: the history file (SQLite) each measurement is added to; empty
    // when not asked for. The label goes with the measurement; the change
    // since the last comparable measurement (or the newest with the baseline
    // label) is within noise below noisePercent.
    std::string historyPath;
    // The history is the default one (DefaultHistoryPath), kept without
    // being asked for: one that cannot be written is then a warning.
    bool historyIsDefault = false;
    // --show-history: a history file to draw as a page (to --html) instead
    // of measuring; empty when not asked for.
    std::string showHistoryPath;
    // --compare: two results files, the baseline and the contender, whose
    // changes to report instead of measuring; empty when not asked for.
    std::vector<std::string> comparePaths;
    // --copy-history: two histories (files or servers), every measurement
    // of the first to be copied into the second instead of measuring;
    // empty when not asked for.
    std::vector<std::string> copyHistoryPaths;
    std::optional<std::string> label, baselineLabel;
    double noisePercent = 2;
    bool noiseGiven = false;  // --noise was given: counts are otherwise within noise below 0.5%
    // --fail-on-regression: exit with its own status where work per frame
    // rose, or a timed ratio fell clearly, past the noise since what the
    // measurement compares with.
    bool failOnRegression = false;
    bool printEnvironment = false;
    bool sweep = false;
    // --count instructions: each side's work per frame counted under
    // Valgrind's callgrind over countedFrames frames (--frames), instead of
    // timing it.
    bool countInstructions = false;
    // --count cycles: the same count with callgrind's cache simulation on,
    // each figure beside its estimated cycles.
    bool estimateCycles = false;
    int countedFrames = kDefaultCountedFrames;
    // With it, each side draws its counted frames in a private X server
    // whose work for them is counted too (--count-x-server).
    bool countXServer = false;
    bool testsGiven = false;  // --tests named the tests, rather than all by default
    // What the C library's allocator does with freed memory; main replaces
    // it with the policy in force.
    AllocatorPolicy allocator = AllocatorPolicy::kKeepFreedMemory;
    // No argument at all: the plain benchmark, which prints its report and
    // nothing else of its own.
    bool plain = true;
};

// More than one run, or runs until a precision: the report comes at the
// end, with the spread of the runs and a confidence interval for each ratio.
inline bool IsMeasurementMode(const Options& options)
{
    return options.runs > 1 || options.precision;
}

// What one invocation does, as its options ask: measure (the plain
// benchmark, runs, a precision or a sweep, with a count beside them where
// asked), count work alone, compare two results files, draw the history's
// page, copy a history, or print the environment.
enum class Command { kMeasure, kCount, kCompare, kShowHistory, kCopyHistory, kPrintEnvironment };

inline Command CommandOf(const Options& options)
{
    if (!options.copyHistoryPaths.empty())
        return Command::kCopyHistory;
    if (!options.showHistoryPath.empty())
        return Command::kShowHistory;
    if (!options.comparePaths.empty())
        return Command::kCompare;
    if (options.printEnvironment)
        return Command::kPrintEnvironment;
    return options.countInstructions && !IsMeasurementMode(options) ? Command::kCount : Command::kMeasure;
}

// Where the measurement modes keep their history unless told otherwise:
// $XDG_DATA_HOME/sdl-sfml-bench/history.db, or ~/.local/share/... where
// XDG_DATA_HOME is unset or not an absolute path. Nullopt where neither it
// nor HOME gives a place.
std::optional<std::string> DefaultHistoryPath();

// Reads a span of time, as "90s", "5m", "1h", "1m30s" or a bare number of
// seconds, into seconds. Nullopt for anything else, or for no time at all.
std::optional<double> ParseDuration(const std::string& text);

// Reads a comma-separated list of tests, by short name or by number from 1,
// in any order, into the tests in the order of the sequence. Nullopt, with the
// reason in error, for an empty list or an unknown entry.
std::optional<std::vector<TestRow>> ParseTestList(const std::string& list, std::string& error);

// Reads a comma-separated list of sides by key ("sdl", "sfml"), or by key
// and the folder of another build of the library ("sdl@FOLDER"), in any
// order, into the table's order, each library's builds after it in the
// order given. Nullopt, with the reason in error, for an empty list, an
// unknown entry, or a folder that does not hold the library.
std::optional<std::vector<Side>> ParseSideList(const std::string& list, std::string& error);

// Parses the command line into options. Returns nullopt to go on, or the
// status to exit with: 0 after --help or --version (written to out), 2 after
// a usage error (one line written to err).
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options, std::ostream& out,
                                std::ostream& err);
