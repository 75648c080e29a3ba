/*
 * Makes a count of work and sets it beside an earlier one. EarlierCount picks a stored document
 * that was counted under the same settings, and CountAndCompare counts, derives the figures,
 * writes the document and compares it with that earlier one. The resulting CountedWork then feeds
 * both the report and the regression gate. Its changes stay empty when there was no earlier count,
 * and both users check for that.
 */
#include "driver/counted_work.h"

#include "driver/session.h"
#include "export/count_json.h"
#include "export/json.h"
#include "history/results_document.h"
#include "history/stored_rows.h"
#include "report/count_report.h"
#include "report/environment_report.h"
#include "report/wording.h"
#include "tables/tests.h"

double CountNoisePercent(const Options& options)
{
    // A count has its own default noise; options.noisePercent applies here just when the user gave
    // it.
    return options.noiseGiven ? options.noisePercent : kCountNoisePercent;
}

std::optional<nlohmann::ordered_json> EarlierCount(const HistoryStore& history, const Options& options,
                                                  const Environment& environment)
{
    const std::string key = CountKey(EnvironmentJson(environment), BENCH_VERSION);
    // The first of these documents whose settings all match is taken. If none of them matches, the
    // count goes on without a comparison.
    for (const std::string& text : history.NewestCounts(key, options.sprites, 20)) {
        // With exceptions turned off, text that is not JSON gives a discarded value, which the
        // condition below must test before it looks inside. A count of 10 frames is passed over
        // when this run counts 20, and so is one of instructions when this run estimates cycles.
        nlohmann::ordered_json document = nlohmann::ordered_json::parse(text, nullptr, false);
        // A count that averaged one-time work into its frames is no steady
        // count's earlier one.
        if (!document.is_discarded() && document["settings"].value("frames", 0) == options.countedFrames &&
            document["settings"].contains("one_time_work_percent") &&
            document["settings"].value("count", "") == (options.estimateCycles ? "cycles" : "instructions") &&
            document["settings"].contains("x_server") == options.countXServer)
            return document;
    }
    return std::nullopt;
}

CountedWork CountAndCompare(const Options& options, const CountTools& tools, const Environment& environment,
                            const std::string& started, const std::optional<nlohmann::ordered_json>& earlier,
                            ProgressOutput& progress)
{
    CountedWork work;
    // The callback's indices are used on options.tests and options.sides, so the plan must keep
    // the order of both. Failures are shown in any case, successes just with verbose.
    work.count = RunCount(CountPlanOf(options), tools, [&](size_t test, size_t side, const SideCount& counted) {
        const std::string what = std::string(options.tests[test].name) + ", " + options.sides[side].name;
        if (!counted.failure.empty())
            ShowWarning(progress, "count failed: " + what + ": " + counted.failure);
        else if (options.verbose)
            ShowWarning(progress, "counted " + what + ": " + std::to_string(counted.instructions) +
                                      " instructions in " + std::to_string(counted.frames) + " frames");
    });
    work.figures = CountFigures(work.count, CountNoisePercent(options));
    work.document = CountJson(work.count, work.figures, options.sprites, environment, started, NewMeasurementId());
    // The new document is parsed back so that both sides of the comparison have the same stored
    // form.
    if (earlier)
        work.changes = CompareCountDocuments(*earlier, "", nlohmann::ordered_json::parse(work.document), "",
                                             CountNoisePercent(options));
    return work;
}

void WriteCountedWork(std::ostream& report, const CountedWork& work, bool verbose, double noisePercent,
                      const MeasurementSummary* timed)
{
    // The report gets a pointer into work.changes, so work must outlive the call; without an
    // earlier count it gets null.
    WriteCountReport(report, work.count, work.figures, verbose,
                     {work.changes ? work.changes->beforeStarted : "", work.changes ? &*work.changes : nullptr,
                      noisePercent},
                     timed);
}

void GateCountedWork(RegressionGate& gate, const CountedWork& work, double noisePercent)
{
    // Two separate comparisons feed the gate: builds of a library within this count, and this
    // count against the earlier one. Either can be absent.
    GateBuilds(gate, work.count, work.figures, noisePercent);
    if (work.changes)
        GateCountComparison(gate, *work.changes, "since " + WhenText(work.changes->beforeStarted));
}
