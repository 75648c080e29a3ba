#include "driver/driver.h"

#include "analyse/analysis.h"
#include "analyse/warnings.h"
#include "export/files.h"
#include "export/comparison.h"
#include "export/history_page.h"
#include "export/json.h"
#include "export/count_json.h"
#include "export/count_tables.h"
#include "analyse/count_figures.h"
#include "measure/count.h"
#include "report/count_report.h"
#include "driver/earlier.h"
#include "history/history_file.h"
#include "history/open_store.h"
#include "history/history_series.h"
#include "history/results_document.h"
#include "history/stored_rows.h"
#include "measure/environment.h"
#include "measure/schedule.h"
#include "measure/sweep.h"
#include "process/error_stream.h"
#include "report/change_report.h"
#include "report/environment_report.h"
#include "report/measurement_report.h"
#include "report/plain_report.h"
#include "report/progress.h"
#include "report/sweep_report.h"
#include "sides/shared/stop.h"
#include "tables/builds.h"
#include "tables/tests.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

void WaitForEnter(std::istream& in)
{
    in.ignore(10000, '\n');
}

namespace {

// A change in counted work is within noise below --noise where given, and
// below the counts' own threshold, far below the times', where not.
double CountNoisePercent(const Options& options)
{
    return options.noiseGiven ? options.noisePercent : kCountNoisePercent;
}

// The hooks every schedule shares: the progress line, the line per trial,
// what the libraries wrote during it, and the warning after a trial paced by
// a display's refresh.
ScheduleHooks TrialHooks(const Options& options, ProgressOutput& progress, std::vector<std::string>& warnings,
                         std::vector<LibraryMessage>& libraryMessages)
{
    ScheduleHooks hooks;
    hooks.beforeTrial = [&](const TrialStep& step) { ShowProgress(progress, step); };
    hooks.afterTrial = [&options, &progress, &warnings, &libraryMessages](const TrialStep& step,
                                                                          const TrialResult& result) {
        ShowTrial(progress, step, SummariseTrial(result));
        ShowLibraryMessages(progress, SideName(step.side), result.frameMs.empty(), result.libraryMessages);
        CollectLibraryMessages(libraryMessages, SideName(step.side), result.libraryMessages);
        if (options.plain || step.side != Side::kSFML)
            return;
        if (const std::optional<std::string> warning = PacedFramesWarning(step, result.frameMs)) {
            warnings.push_back(*warning);
            ShowWarning(progress, warnings.back());
        }
    };
    return hooks;
}

// What makes an earlier measurement in the history comparable with this one.
HistoryQuery ComparableQuery(const Options& options, const Environment& environment)
{
    HistoryQuery query;
    query.machineKey = MachineKey(EnvironmentJson(environment));
    query.seconds = options.seconds;
    query.sprites = options.sprites;
    query.allocator = AllocatorPolicyName(environment.allocator);
    return query;
}

// The history the measurement is saved to. A history asked for (--save)
// that cannot be used or written is an error; the default one, kept
// without asking, is only a warning where it cannot be written (a
// read-only home), and the measurement goes on without it. Nullopt with
// error empty in that case.
std::unique_ptr<HistoryStore> OpenHistory(const Options& options, std::string& error,
                                          std::vector<std::string>& warnings)
{
    if (options.historyIsDefault) {
        if (const std::optional<std::string> problem = ProblemWritingHistory(options.historyPath)) {
            warnings.push_back("warning: " + *problem + "; this measurement is not kept (--no-save keeps none "
                               "without this warning)");
            return nullptr;
        }
    }
    return OpenHistoryStore(options.historyPath, error);
}

// Writes the history's page and measures nothing.
int ShowHistory(const Options& options)
{
    std::string error;
    const std::optional<std::vector<ExportTarget>> exports = PrepareExports(options, error);
    if (!exports) {
        std::cerr << "sdl-sfml-bench: " << error << std::endl;
        return 2;
    }
    std::unique_ptr<HistoryStore> history = OpenHistoryStoreToRead(options.showHistoryPath, error);
    std::vector<SavedMeasurement> measurements;
    std::vector<std::string> counts;
    try {
        if (history) {
            measurements = history->Measurements();
            counts = history->CountDocuments();
        }
    } catch (const std::exception& e) {
        error = "cannot read the history at " + history->name() + ": " + e.what();
    }
    if (history && measurements.empty())
        error = history->name() + " holds no measurement";
    if (measurements.empty()) {
        DiscardExports(*exports);
        std::cerr << "sdl-sfml-bench: " << error << std::endl;
        return 2;
    }
    const std::string page =
        HistoryPage(SummariseHistory(std::move(measurements), options.noisePercent, counts,
                                     CountNoisePercent(options)),
                    history->name());
    return WriteExport(exports->front(), page, std::cout, std::cerr) ? 0 : 1;
}

// How both kinds of --compare end: refused in one line, status 2, where the
// comparison could not be made; otherwise its warnings, its lines (unless an
// export takes standard output) and its exports.
template <typename Comparison, typename Lines, typename Json>
int FinishComparison(const std::vector<ExportTarget>& exports, const std::optional<Comparison>& comparison,
                     const std::string& error, Lines&& lines, Json&& json)
{
    if (!comparison) {
        DiscardExports(exports);
        std::cerr << "sdl-sfml-bench: " << error << std::endl;
        return 2;
    }
    for (const std::string& warning : comparison->warnings)
        std::cerr << "sdl-sfml-bench: warning: " << warning << std::endl;
    if (!ExportsToStandardOutput(exports))
        for (const std::string& line : lines(*comparison))
            std::cout << line << '\n';
    std::cout.flush();
    bool written = true;
    for (const ExportTarget& target : exports)
        written = WriteExport(target, json(*comparison), std::cout, std::cerr) && written;
    return written ? 0 : 1;
}

// --compare of two counts of work.
int CompareCounts(const Options& options, const std::vector<ExportTarget>& exports, const nlohmann::ordered_json& before,
                  const nlohmann::ordered_json& after)
{
    const std::string& beforePath = options.comparePaths.at(0);
    const std::string& afterPath = options.comparePaths.at(1);
    std::string error;
    std::optional<CountComparison> comparison;
    if (!IsCountDocument(before) || !IsCountDocument(after)) {
        error = "--compare: " + (IsCountDocument(before) ? afterPath : beforePath) +
                " holds timed runs and the other a count of work: they do not compare";
    } else {
        try {
            comparison = CompareCountDocuments(before, beforePath, after, afterPath,
                                               CountNoisePercent(options));
            if (comparison->tests.empty()) {
                error = "the two files have no test in common";
                comparison.reset();
            }
        } catch (const nlohmann::json::exception&) {
            error = beforePath + " or " + afterPath + " lacks what a count of sdl-sfml-bench holds";
        }
    }
    return FinishComparison(exports, comparison, error, CountComparisonLines, CountComparisonJson);
}

// Reports the changes from one results file to another and measures
// nothing: the lines on standard output, with --json the changes as JSON.
int CompareResults(const Options& options)
{
    std::string error;
    const std::optional<std::vector<ExportTarget>> exports = PrepareExports(options, error);
    if (!exports) {
        std::cerr << "sdl-sfml-bench: " << error << std::endl;
        return 2;
    }
    const std::string& beforePath = options.comparePaths.at(0);
    const std::string& afterPath = options.comparePaths.at(1);
    std::optional<MeasurementComparison> comparison;
    if (const auto before = ReadResultsFile(beforePath, error)) {
        if (const auto after = ReadResultsFile(afterPath, error)) {
            if (IsCountDocument(*before) || IsCountDocument(*after))
                return CompareCounts(options, *exports, *before, *after);
            try {
                comparison = CompareDocuments(*before, beforePath, *after, afterPath, options.noisePercent);
                if (comparison->tests.empty()) {
                    error = "the two files have no test in common";
                    comparison.reset();
                }
            } catch (const nlohmann::json::exception&) {
                error = beforePath + " or " + afterPath + " lacks what a results file of sdl-sfml-bench holds";
            }
        }
    }
    return FinishComparison(*exports, comparison, error, ComparisonLines, ComparisonJson);
}

// The text of the file at path where it is a JSON document, as a results
// file is; none for a server, a history file or anything else.
std::optional<std::string> ResultsDocumentAt(const std::string& path)
{
    if (IsServerLocation(path))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    char first = 0;
    if (!(file >> first) || first != '{')
        return std::nullopt;
    std::ostringstream text;
    text << first << file.rdbuf();
    return text.str();
}

// Copies one history into another and measures nothing: a line of what it
// copied on standard output.
int CopyHistories(const Options& options)
{
    std::string error;
    const std::string& fromPath = options.copyHistoryPaths.at(0);
    // A results file (--json) is a history of its one measurement.
    const std::optional<std::string> results = ResultsDocumentAt(fromPath);
    std::optional<StoredRows> resultsRows;
    if (results) {
        try {
            resultsRows = RowsOfDocument(*results, std::nullopt);
        } catch (const nlohmann::json::exception& e) {
            std::cerr << "sdl-sfml-bench: " << fromPath << " is not a results file of sdl-sfml-bench (" << e.what()
                      << ")" << std::endl;
            return 2;
        }
    }
    const std::unique_ptr<HistoryStore> from = results ? nullptr : OpenHistoryStoreToRead(fromPath, error);
    if (!results && !from) {
        std::cerr << "sdl-sfml-bench: " << error << std::endl;
        return 2;
    }
    const std::unique_ptr<HistoryStore> to = OpenHistoryStore(options.copyHistoryPaths.at(1), error);
    if (!to) {
        std::cerr << "sdl-sfml-bench: " << error << std::endl;
        return 2;
    }
    CopyCount count;
    bool copied = false;
    if (resultsRows) {
        bool added = false;
        copied = to->Insert(*resultsRows, added, error);
        if (copied)
            ++(added ? count.added : count.alreadyThere);
    } else {
        try {
            copied = CopyHistory(*from, *to, count, error);
        } catch (const std::exception& e) {
            error = "cannot read the history at " + from->name() + ": " + e.what();
        }
    }
    std::cout << "copied " << count.added << (count.added == 1 ? " measurement" : " measurements") << " from "
              << (from ? from->name() : fromPath) << " to " << to->name() << "; " << count.alreadyThere
              << " were there already" << std::endl;
    if (!copied) {
        std::cerr << "sdl-sfml-bench: " << error << std::endl;
        return 1;
    }
    return 0;
}

// The newest count in the history that this one compares with: of the same
// key (the CPU's features, the renderer, the libraries, the program), the
// same --sprites and the same frames; none where the history holds none.
std::optional<nlohmann::ordered_json> EarlierCount(const HistoryStore& history, const Options& options,
                                                  const Environment& environment)
{
    const std::string key = CountKey(EnvironmentJson(environment), BENCH_VERSION);
    for (const std::string& text : history.NewestCounts(key, options.sprites, 20)) {
        nlohmann::ordered_json document = nlohmann::ordered_json::parse(text, nullptr, false);
        if (!document.is_discarded() && document["settings"].value("frames", 0) == options.countedFrames)
            return document;
    }
    return std::nullopt;
}

// A count made and judged against the history's newest comparable one.
struct CountedWork {
    Count count;
    std::vector<CountedTestFigures> figures;
    std::string document;  // as --json writes it and the history keeps it
    std::optional<CountComparison> changes;
};

// Counts every selected test on every side, a line per count as it ends
// with --verbose and a failed one always, and compares it with earlier.
CountedWork CountAndCompare(const Options& options, const std::string& valgrind, const Environment& environment,
                            const std::string& started, const std::optional<nlohmann::ordered_json>& earlier,
                            ProgressOutput& progress)
{
    CountedWork work;
    work.count = RunCount(options, valgrind, [&](size_t test, size_t side, const SideCount& counted) {
        const std::string what = std::string(TestAt(options.tests[test]).name) + ", " + SideName(options.sides[side]);
        if (!counted.failure.empty())
            ShowWarning(progress, "count failed: " + what + ": " + counted.failure);
        else if (options.verbose)
            ShowWarning(progress, "counted " + what + ": " + std::to_string(counted.instructions) +
                                      " instructions in " + std::to_string(counted.frames) + " frames");
    });
    work.figures = CountFigures(work.count);
    work.document = CountJson(work.count, work.figures, options.sprites, environment, started, NewMeasurementId());
    if (earlier)
        work.changes = CompareCountDocuments(*earlier, "", nlohmann::ordered_json::parse(work.document), "",
                                             CountNoisePercent(options));
    return work;
}

void WriteCountedWork(std::ostream& report, const CountedWork& work, const MeasurementSummary* timed = nullptr)
{
    WriteCountReport(report, work.count, work.figures,
                     {work.changes ? work.changes->beforeStarted : "", work.changes ? &*work.changes : nullptr},
                     timed);
}

// --count instructions alone: every side of every selected test counted
// under callgrind, reported with the change since the last comparable
// count, written to --json's file and kept in the history.
int CountWork(const Options& options, const std::string& valgrind, const std::vector<ExportTarget>& exports)
{
    std::string error;
    std::unique_ptr<HistoryStore> history;
    std::vector<std::string> historyWarnings;
    if (!options.historyPath.empty()) {
        history = OpenHistory(options, error, historyWarnings);
        if (!history && !error.empty()) {
            DiscardExports(exports);
            std::cerr << "sdl-sfml-bench: " << error << std::endl;
            return 2;
        }
    }
    const std::string started = UtcTimestamp();
    ErrorStreamCapture probeMessages;
    const Environment environment = ProbeEnvironment(options.allocator, Placement(), options.sides);
    probeMessages.Finish();
    // Looked up before this count is saved, so never itself.
    std::optional<nlohmann::ordered_json> earlier;
    if (history) {
        try {
            earlier = EarlierCount(*history, options, environment);
        } catch (const std::exception& e) {
            DiscardExports(exports);
            std::cerr << "sdl-sfml-bench: cannot read the history at " << history->name() << ": " << e.what()
                      << std::endl;
            return 2;
        }
    }
    ProgressOutput progress;
    progress.err = &std::cerr;
    for (const std::string& warning : historyWarnings)
        ShowWarning(progress, warning);
    const CountedWork work = CountAndCompare(options, valgrind, environment, started, earlier, progress);
    std::ostringstream nowhere;
    WriteCountedWork(ExportsToStandardOutput(exports) ? nowhere : std::cout, work);
    bool exported = true;
    for (const ExportTarget& target : exports) {
        std::string text = work.document;
        if (target.format == ExportFormat::kCsv)
            text = CountCsv(work.count, work.figures);
        else if (target.format == ExportFormat::kMarkdown)
            text = CountMarkdown(work.count, work.figures);
        else if (target.format == ExportFormat::kHtml)
            text = CountHtml(work.count, work.figures, started);
        exported = WriteExport(target, text, std::cout, std::cerr) && exported;
    }
    if (history && !history->Save(work.document, options.label, error)) {
        std::cerr << "sdl-sfml-bench: " << error << std::endl;
        exported = false;
    }
    if (work.count.interrupted)
        return StatusForSignal(StopSignal());
    return exported ? 0 : 1;
}

}  // namespace

int RunBenchmark(const Options& options)
{
    if (!options.copyHistoryPaths.empty())
        return CopyHistories(options);
    if (!options.showHistoryPath.empty())
        return ShowHistory(options);
    if (!options.comparePaths.empty())
        return CompareResults(options);
    // Each build given by folder loads in its runner before any window opens.
    std::string error;
    if (!IdentifyBuildSides(options.sides, error)) {
        std::cerr << "sdl-sfml-bench: --sides: " << error << std::endl;
        return 2;
    }
    if (options.printEnvironment) {
        std::vector<Side> described = AllSides();
        for (const Side side : options.sides)
            if (!SideAt(side).folder.empty())
                described.push_back(side);
        WriteEnvironment(std::cout, ProbeEnvironment(options.allocator, DetectPlacement(), described));
        return 0;
    }
    // Before the probe, which makes an OpenGL context and so a hidden window.
    const std::optional<std::vector<ExportTarget>> exports = PrepareExports(options, error);
    if (!exports) {
        std::cerr << "sdl-sfml-bench: " << error << std::endl;
        return 2;
    }
    // Valgrind is looked for before anything is counted or timed.
    std::optional<std::string> valgrind;
    if (options.countInstructions && !(valgrind = FindValgrind())) {
        DiscardExports(*exports);
        std::cerr << "sdl-sfml-bench: --count: valgrind is not installed (on Debian: sudo apt install valgrind)"
                  << std::endl;
        return 2;
    }
    if (options.countInstructions && !IsMeasurementMode(options))
        return CountWork(options, *valgrind, *exports);
    std::unique_ptr<HistoryStore> history;
    std::vector<std::string> historyWarnings;
    if (!options.historyPath.empty()) {
        history = OpenHistory(options, error, historyWarnings);
        if (!history && !error.empty()) {
            DiscardExports(*exports);
            std::cerr << "sdl-sfml-bench: " << error << std::endl;
            return 2;
        }
    }
    const std::string started = UtcTimestamp();
    // The plain benchmark leaves its threads where the scheduler puts them.
    const Placement placement = options.plain ? Placement() : DetectPlacement();
    ErrorStreamCapture probeMessages;
    const Environment environment =
        options.plain ? Environment() : ProbeEnvironment(options.allocator, placement, options.sides);
    const std::string probeWrote = probeMessages.Finish();
    // Looked up before this measurement is saved, so never itself.
    std::vector<std::optional<SavedTest>> earlier;
    EarlierRunsByTest earlierRuns;
    std::optional<nlohmann::ordered_json> earlierCount;
    if (history) {
        try {
            EarlierInHistory read = ReadEarlier(*history, options, ComparableQuery(options, environment));
            earlier = std::move(read.measurements);
            earlierRuns = std::move(read.runs);
            if (options.countInstructions)
                earlierCount = EarlierCount(*history, options, environment);
        } catch (const std::exception& e) {
            DiscardExports(*exports);
            std::cerr << "sdl-sfml-bench: cannot read the history at " << history->name() << ": " << e.what()
                      << std::endl;
            return 2;
        }
    }
    const auto changeOf = [&](size_t position, const TestSummary& test) -> std::optional<TestChange> {
        if (position >= earlier.size() || !earlier[position] || test.runs == 0)
            return std::nullopt;
        return ChangeOfTest(options.sides, test, *earlier[position], options.noisePercent);
    };
    // With an export on standard output the report and the prompt go nowhere.
    std::ostringstream nowhere;
    std::ostream& report = ExportsToStandardOutput(*exports) ? nowhere : std::cout;

    ProgressOutput progress;
    progress.err = &std::cerr;
    progress.showLine = (IsMeasurementMode(options) || options.sweep) && isatty(STDERR_FILENO);
    progress.verbose = options.verbose;
    progress.budgetSeconds = options.seconds;
    const std::optional<PrecisionGoal> goal = PrecisionGoalOf(options);
    progress.openEnded = goal.has_value();

    std::vector<std::string> warnings = options.plain ? std::vector<std::string>() : StartWarnings(environment, options.sides);
    warnings.insert(warnings.begin(), historyWarnings.begin(), historyWarnings.end());
    for (const std::string& warning : warnings)
        ShowWarning(progress, warning);

    std::vector<LibraryMessage> libraryMessages;
    ShowLibraryMessages(progress, kEnvironmentProbe, false, probeWrote);
    CollectLibraryMessages(libraryMessages, kEnvironmentProbe, probeWrote);
    ScheduleHooks hooks = TrialHooks(options, progress, warnings, libraryMessages);
    Measurement measurement;
    Sweep sweep;
    if (options.sweep) {
        if (options.testsGiven && !TestAt(options.tests.back()).spriteTest)
            ShowWarning(progress, "note: the sweep skips the text tests: their work does not depend on the sprites");
        const auto beforePoint = [&](int, int sprites) {
            progress.context = "at " + std::to_string(sprites) + " sprites, ";
        };
        const auto pointEnds = [&](const SweepPoint& point) {
            return SweepEnds(point.sprites, SummarisePoint(point, options.sides.size()).framesPerSecond);
        };
        sweep = RunSweep(options, placement, hooks, beforePoint, pointEnds);
    } else {
        if (!IsMeasurementMode(options)) {
            hooks.beforeMeasuredRun = [&](int test) {
                report << TestAt(test).heading << std::endl;
            };
            hooks.afterMeasuredRun = [&](int test, const RunResult& run) {
                const TestSummary summary = SummariseTest(options.sides, {test, {run}});
                const size_t position = static_cast<size_t>(
                    std::find(options.tests.begin(), options.tests.end(), test) - options.tests.begin());
                const std::optional<TestChange> change = changeOf(position, summary);
                WritePlainReport(report, options.sides, summary, change ? &*change : nullptr);
            };
        }
        if (goal)
            hooks.testsForNextRun = [&](const Measurement& soFar) {
                const PrecisionCheck check = CheckBeforeNextRun(*goal, soFar, earlierRuns);
                progress.context = PrecisionProgressText(options.tests, check.tests, goal->percent);
                return check.nextRun;
            };
        measurement = RunSchedule(options, placement, hooks);
    }
    ClearProgress(progress);
    // Kept once each for the exports; shown as they came with --verbose.
    if (!options.plain)
        for (const std::string& note : LibraryMessageNotes(libraryMessages))
            warnings.push_back(note);

    const Analysis analysis = Analyse(measurement, options.sweep ? &sweep : nullptr, goal, earlierRuns);
    if (IsMeasurementMode(options))
        if (const std::optional<std::string> drift = MachineDriftWarning(analysis.measurement)) {
            warnings.push_back(*drift);
            ShowWarning(progress, warnings.back());
        }
    std::vector<std::optional<TestChange>> changes;
    for (size_t position = 0; position < analysis.measurement.tests.size() && !analysis.sweep; ++position)
        changes.push_back(changeOf(position, analysis.measurement.tests[position]));
    if (analysis.sweep)
        WriteSweepReport(report, *analysis.sweep);
    else if (IsMeasurementMode(options))
        WriteMeasurementReport(report, analysis.measurement, options, changes);
    else if (const std::optional<std::string> line = MachineSpeedLine(NamedChanges(analysis.measurement, changes)))
        report << *line << std::endl << std::endl;

    // The count of the same tests, beside the times just reported: the
    // exports carry both, and the history keeps each as its own.
    std::optional<CountedWork> counted;
    if (options.countInstructions && !analysis.interrupted) {
        counted = CountAndCompare(options, *valgrind, environment, UtcTimestamp(), earlierCount, progress);
        WriteCountedWork(report, *counted, &analysis.measurement);
    }
    Results results{options, environment, warnings, analysis, started, NewMeasurementId(), changes};
    const std::string timedDocument = JsonExport(results);
    if (counted) {
        results.count = &counted->count;
        results.countFigures = &counted->figures;
        results.countDocument = counted->document;
    }
    bool exported = WriteExports(*exports, results, std::cout, std::cerr);
    if (history && !history->Save(timedDocument, options.label, error)) {
        std::cerr << "sdl-sfml-bench: " << error << std::endl;
        exported = false;
    }
    if (history && counted && !history->Save(counted->document, options.label, error)) {
        std::cerr << "sdl-sfml-bench: " << error << std::endl;
        exported = false;
    }
    if (analysis.interrupted)
        return StatusForSignal(StopSignal());
    if (!ExportsToStandardOutput(*exports)) {
        std::cout << "Press enter to exit..." << std::endl;
        if (!options.noWait) {
            ExitAtOnceOnStopSignal();
            WaitForEnter(std::cin);
        }
    }
    return exported ? 0 : 1;
}
