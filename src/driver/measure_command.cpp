#include "driver/commands.h"

#include "analyse/analysis.h"
#include "analyse/warnings.h"
#include "driver/counted_work.h"
#include "driver/driver.h"
#include "driver/earlier.h"
#include "driver/regression_gate.h"
#include "driver/session.h"
#include "export/json.h"
#include "export/results.h"
#include "measure/schedule.h"
#include "measure/sweep.h"
#include "process/error_stream.h"
#include "report/change_report.h"
#include "report/measurement_report.h"
#include "report/plain_report.h"
#include "report/progress.h"
#include "report/wording.h"
#include "report/sweep_report.h"
#include "sides/shared/stop.h"
#include "tables/tests.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

// What the measurement reads of its history before it starts, and so never
// itself: each test's earlier measurement, the earlier runs the machine's
// spread is drawn from, and the earlier count beside them.
struct Earlier {
    std::vector<std::optional<SavedTest>> measurements;
    EarlierRunsByTest runs;
    std::optional<nlohmann::ordered_json> count;
};

Earlier ReadEarlierOf(const HistoryStore& history, const Options& options, const Environment& environment)
{
    EarlierInHistory read = ReadEarlier(history, options, ComparableQuery(options, environment));
    Earlier earlier{std::move(read.measurements), std::move(read.runs), std::nullopt};
    if (options.countInstructions)
        earlier.count = EarlierCount(history, options, environment);
    return earlier;
}

// The change of the test at position since its earlier measurement, where
// there is one.
std::optional<TestChange> ChangeOf(const Options& options, const Earlier& earlier, size_t position,
                                   const TestSummary& test)
{
    if (position >= earlier.measurements.size() || !earlier.measurements[position] || test.runs == 0)
        return std::nullopt;
    return ChangeOfTest(options.sides, test, *earlier.measurements[position], options.noisePercent);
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
        ShowLibraryMessages(progress, step.side.name, result.frameMs.empty(), result.libraryMessages);
        CollectLibraryMessages(libraryMessages, step.side.name, result.libraryMessages);
        if (options.plain)
            return;
        if (const std::optional<std::string> warning = PacedFramesWarning(step, result.frameMs)) {
            warnings.push_back(*warning);
            ShowWarning(progress, warnings.back());
        }
    };
    return hooks;
}

// The progress line on a terminal for the measurement modes and the sweep.
ProgressOutput ProgressFor(const Options& options)
{
    ProgressOutput progress;
    progress.err = &std::cerr;
    progress.showLine = (IsMeasurementMode(options) || options.sweep) && isatty(STDERR_FILENO);
    progress.verbose = options.verbose;
    progress.budgetSeconds = options.seconds;
    progress.openEnded = PrecisionGoalOf(options).has_value();
    return progress;
}

// What was measured: the schedule's runs, or the sweep's points.
struct Measured {
    Measurement measurement;
    Sweep sweep;
};

Sweep RunTheSweep(const Options& options, const Placement& placement, const TrialRunner& trials, ScheduleHooks& hooks,
                  ProgressOutput& progress)
{
    if (options.testsGiven && !options.tests.back().spriteTest)
        ShowWarning(progress, "note: the sweep skips the text tests: their work does not depend on the sprites");
    const auto beforePoint = [&](const TestRow&, int sprites) {
        progress.context = "at " + std::to_string(sprites) + " sprites, ";
    };
    const auto pointEnds = [&](const SweepPoint& point) {
        return SweepEnds(point.sprites, SummarisePoint(point, options.sides.size()).framesPerSecond);
    };
    return RunSweep(MeasurementPlanOf(options), placement, hooks, beforePoint, pointEnds, trials);
}

// The runs: with one run, each test's heading before it and its report
// after it; to a precision, only the tests still short of it run again.
Measurement RunTheSchedule(const Options& options, const Placement& placement, const TrialRunner& trials,
                           const Earlier& earlier, ScheduleHooks& hooks, ProgressOutput& progress,
                           std::ostream& report)
{
    if (!IsMeasurementMode(options)) {
        hooks.beforeMeasuredRun = [&](const TestRow& test) { report << test.heading << std::endl; };
        hooks.afterMeasuredRun = [&](const TestRow& test, const RunResult& run) {
            const TestSummary summary = SummariseTest(options.sides, {test, {run}});
            const size_t position = static_cast<size_t>(
                std::find(options.tests.begin(), options.tests.end(), test) - options.tests.begin());
            const std::optional<TestChange> change = ChangeOf(options, earlier, position, summary);
            WritePlainReport(report, options.sides, summary, change ? &*change : nullptr);
        };
    }
    const std::optional<PrecisionGoal> goal = PrecisionGoalOf(options);
    if (goal)
        hooks.testsForNextRun = [&, goal, fits = std::make_shared<StateFits>()](const Measurement& soFar) {
            const PrecisionCheck check = CheckBeforeNextRun(*goal, soFar, earlier.runs, fits.get());
            progress.context = PrecisionProgressText(options.tests, check.tests, goal->percent);
            return check.nextRun;
        };
    return RunSchedule(MeasurementPlanOf(options), placement, hooks, trials);
}

// Runs the schedule or the sweep, showing each trial as it ends, and adds
// the libraries' messages to the warnings once each.
Measured Measure(const Options& options, const Placement& placement, const TrialRunner& trials, const Earlier& earlier,
                 const std::string& probeWrote, std::ostream& report, ProgressOutput& progress,
                 std::vector<std::string>& warnings)
{
    std::vector<LibraryMessage> libraryMessages;
    ShowLibraryMessages(progress, kEnvironmentProbe, false, probeWrote);
    CollectLibraryMessages(libraryMessages, kEnvironmentProbe, probeWrote);
    ScheduleHooks hooks = TrialHooks(options, progress, warnings, libraryMessages);
    Measured measured;
    if (options.sweep)
        measured.sweep = RunTheSweep(options, placement, trials, hooks, progress);
    else
        measured.measurement = RunTheSchedule(options, placement, trials, earlier, hooks, progress, report);
    ClearProgress(progress);
    // Kept once each for the exports; shown as they came with --verbose.
    if (!options.plain)
        for (const std::string& note : LibraryMessageNotes(libraryMessages))
            warnings.push_back(note);
    return measured;
}

// The report of what the runs found, after them: the measurement's or the
// sweep's; after a single run's tests, where the machine ran at another
// speed than at the earlier measurements, a line that says so. Returns each
// test's change.
std::vector<std::optional<TestChange>> ReportAnalysis(const Options& options, const Analysis& analysis,
                                                      const Earlier& earlier, std::ostream& report,
                                                      ProgressOutput& progress, std::vector<std::string>& warnings)
{
    if (IsMeasurementMode(options))
        if (const std::optional<std::string> drift = MachineDriftWarning(analysis.measurement)) {
            warnings.push_back(*drift);
            ShowWarning(progress, warnings.back());
        }
    std::vector<std::optional<TestChange>> changes;
    for (size_t position = 0; position < analysis.measurement.tests.size() && !analysis.sweep; ++position)
        changes.push_back(ChangeOf(options, earlier, position, analysis.measurement.tests[position]));
    if (analysis.sweep)
        WriteSweepReport(report, *analysis.sweep);
    else if (IsMeasurementMode(options))
        WriteMeasurementReport(report, analysis.measurement, MeasurementSettingsOf(options), changes);
    else if (const std::optional<std::string> line = MachineSpeedLine(NamedChanges(analysis.measurement, changes)))
        report << *line << std::endl << std::endl;
    return changes;
}

// Writes the exports and saves the measurement and its count, each as its
// own; false where one of them could not be written.
bool ExportAndSave(const Options& options, const std::vector<ExportTarget>& exports, Results& results,
                   const std::optional<CountedWork>& counted, HistoryStore* history)
{
    const std::string timedDocument = JsonExport(results);
    if (counted) {
        results.count = &counted->count;
        results.countFigures = &counted->figures;
        results.countDocument = counted->document;
    }
    bool exported = WriteExports(exports, results, std::cout, std::cerr);
    exported = SaveToHistory(history, timedDocument, options) && exported;
    if (counted)
        exported = SaveToHistory(history, counted->document, options) && exported;
    return exported;
}

// --fail-on-regression's verdict on the measurement: each test's ratios
// since its earlier measurement, and the count beside them.
int GateMeasurement(const std::vector<ExportTarget>& exports, const MeasurementSummary& measurement,
                    const std::vector<std::optional<TestChange>>& changes, const std::optional<CountedWork>& counted,
                    double countNoisePercent, bool exported)
{
    RegressionGate gate;
    for (size_t position = 0; position < changes.size() && position < measurement.tests.size(); ++position)
        if (const std::optional<TestChange>& change = changes[position])
            GateTestChange(gate, measurement.tests[position].test.name, *change,
                           "since " + WhenText(change->since) + (change->label ? " (" + *change->label + ")" : ""));
    if (counted)
        GateCountedWork(gate, *counted, countNoisePercent);
    return GateVerdict(GateOutput(exports), gate, "no earlier comparable measurement in the history", exported);
}

}  // namespace

int MeasureCommand(const Options& options, const std::optional<CountTools>& tools,
                   const std::vector<ExportTarget>& exports, const TrialRunner& trials)
{
    std::unique_ptr<HistoryStore> history;
    std::vector<std::string> warnings;
    if (!OpenHistoryOrRefuse(options, exports, history, warnings))
        return 2;
    std::optional<std::string> baselineMissing;
    if (!ReadHistoryOrRefuse(history.get(), exports,
                             [&](const HistoryStore& store) { baselineMissing = BaselineNotInHistory(store, options); }))
        return 2;
    if (baselineMissing)
        return Refuse(exports, *baselineMissing);
    const std::string started = UtcTimestamp();
    // The plain benchmark leaves its threads where the scheduler puts them.
    const Placement placement = options.plain ? Placement() : DetectPlacement();
    ErrorStreamCapture probeMessages;
    const Environment environment =
        options.plain ? Environment() : ProbeEnvironment(options.allocator, placement, options.sides);
    const std::string probeWrote = probeMessages.Finish();
    Earlier earlier;
    if (!ReadHistoryOrRefuse(history.get(), exports,
                             [&](const HistoryStore& store) { earlier = ReadEarlierOf(store, options, environment); }))
        return 2;
    // With an export on standard output the report and the prompt go nowhere.
    std::ostringstream nowhere;
    std::ostream& report = ExportsToStandardOutput(exports) ? nowhere : std::cout;
    ProgressOutput progress = ProgressFor(options);
    if (!options.plain)
        for (std::string& warning : StartWarnings(environment, options.sides))
            warnings.push_back(std::move(warning));
    for (const std::string& warning : warnings)
        ShowWarning(progress, warning);

    const Measured measured = Measure(options, placement, trials, earlier, probeWrote, report, progress, warnings);
    const Analysis analysis = Analyse(measured.measurement, options.sweep ? &measured.sweep : nullptr,
                                      PrecisionGoalOf(options), earlier.runs);
    const std::vector<std::optional<TestChange>> changes =
        ReportAnalysis(options, analysis, earlier, report, progress, warnings);
    // The count of the same tests, beside the times just reported: the
    // exports carry both, and the history keeps each as its own.
    std::optional<CountedWork> counted;
    if (options.countInstructions && !analysis.interrupted) {
        counted = CountAndCompare(options, *tools, environment, UtcTimestamp(), earlier.count, progress);
        WriteCountedWork(report, *counted, options.verbose, CountNoisePercent(options), &analysis.measurement);
    }
    const MeasurementSettings settings = MeasurementSettingsOf(options);
    Results results{settings, environment, warnings, analysis, started, NewMeasurementId(), changes};
    const bool exported = ExportAndSave(options, exports, results, counted, history.get());
    if (analysis.interrupted)
        return StatusForSignal(StopSignal());
    const int gateStatus = options.failOnRegression ? GateMeasurement(exports, analysis.measurement, changes, counted,
                                                                      CountNoisePercent(options), exported)
                                                    : 0;
    if (!ExportsToStandardOutput(exports)) {
        std::cout << "Press enter to exit..." << std::endl;
        if (!options.noWait) {
            ExitAtOnceOnStopSignal();
            WaitForEnter(std::cin);
        }
    }
    return exported ? gateStatus : 1;
}
