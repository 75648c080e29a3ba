/*
 * Turns the parsed options into the plans, settings, paths, goal and query that the commands pass
 * on, and guards their use of the history. OpenHistoryOrRefuse fills the pointer that
 * ReadHistoryOrRefuse and SaveToHistory later take, and both of these treat a null one as nothing
 * to do and succeed. A failure to open or read goes through Refuse, which discards the exports; a
 * failed save prints its reason and leaves the exports alone.
 */
#include "driver/session.h"

#include "process/allocator.h"
#include "report/environment_report.h"
#include "history/history_file.h"
#include "history/open_store.h"
#include "history/stored_rows.h"

#include <iostream>

int Refuse(const std::vector<ExportTarget>& exports, const std::string& error)
{
    DiscardExports(exports);
    std::cerr << "sdl-sfml-bench: " << error << std::endl;
    return 2;
}

bool OpenHistoryOrRefuse(const Options& options, const std::vector<ExportTarget>& exports,
                         std::unique_ptr<HistoryStore>& history, std::vector<std::string>& warnings)
{
    if (options.historyPath.empty())
        return true;
    if (options.historyIsDefault) {
        // The default path is probed before it is opened, so that a problem can end in a warning:
        // history stays as the caller passed it, and true lets the command go on.
        if (const std::optional<std::string> problem = ProblemWritingHistory(options.historyPath)) {
            warnings.push_back("warning: " + *problem + "; this measurement is not kept (--no-save keeps none "
                               "without this warning)");
            return true;
        }
    }
    std::string error;
    history = OpenHistoryStore(options.historyPath, error);
    // No store and no error text is not a refusal. The result is then true with history null, so a
    // caller has to test the pointer and not just the result.
    if (!history && !error.empty()) {
        Refuse(exports, error);
        return false;
    }
    return true;
}

bool ReadHistoryOrRefuse(const HistoryStore* history, const std::vector<ExportTarget>& exports,
                         const std::function<void(const HistoryStore&)>& read)
{
    if (!history)
        return true;
    try {
        read(*history);
        return true;
    } catch (const std::exception& e) {
        // Whatever read itself throws as a std::exception lands here too, so work done inside the
        // callback is reported as a failure to read the history.
        Refuse(exports, "cannot read the history at " + history->name() + ": " + e.what());
        return false;
    }
}

MeasurementPlan MeasurementPlanOf(const Options& options)
{
    // The plain benchmark runs nothing between its trials.
    return {options.tests, options.sides, options.seconds, options.sprites, options.runs, options.warmup, !options.plain};
}

CountPlan CountPlanOf(const Options& options)
{
    // The values are matched to the plan's members by position, so their order here has to follow
    // the declaration of CountPlan.
    return {options.tests,   options.sides,        options.countedFrames, options.sprites,
            options.countXServer, options.estimateCycles};
}

MeasurementSettings MeasurementSettingsOf(const Options& options)
{
    return {options.tests,  options.sides, options.seconds, options.sprites,    options.runs,
            options.warmup, options.sweep, options.verbose, options.commandLine};
}

ExportPaths ExportPathsOf(const Options& options)
{
    return {options.jsonPath, options.csvPath, options.markdownPath, options.htmlPath};
}

std::optional<PrecisionGoal> PrecisionGoalOf(const Options& options)
{
    if (!options.precision)
        return std::nullopt;
    PrecisionGoal goal;
    goal.percent = *options.precision;
    // The same options.runs that MeasurementPlanOf hands to the schedule is the upper limit on
    // runs here.
    goal.maximumRuns = options.runs;
    goal.maxSeconds = options.maxSeconds;
    return goal;
}

bool SaveToHistory(HistoryStore* history, const std::string& document, const Options& options)
{
    std::string error;
    // The null test comes first, so Save is called only on a store that exists.
    if (!history || history->Save(document, options.label, error))
        return true;
    std::cerr << "sdl-sfml-bench: " << error << std::endl;
    return false;
}

HistoryQuery ComparableQuery(const Options& options, const Environment& environment)
{
    HistoryQuery query;
    const nlohmann::ordered_json recorded = EnvironmentJson(environment);
    // The key and the libraries are taken from the environment's JSON form, the one CountJson also
    // stores under "environment", and not from the struct.
    query.machineKey = MachineKey(recorded);
    query.sideLibraries = SideLibrariesOf(recorded);
    query.seconds = options.seconds;
    query.sprites = options.sprites;
    query.allocator = AllocatorPolicyName(environment.allocator);
    return query;
}
