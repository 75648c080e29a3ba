/*
 * Builds the JSON form of the results. JsonExport assembles the document from helpers that each
 * return the value for one structure, nested as the data is: a test holds runs, a run holds one
 * trial per side, and a trial holds its frame times and the machine's readings. All of them use
 * ordered_json, which keeps keys in the order they are inserted, so the order of the statements is
 * the order in the output. Figures that may be missing are either written as null or have their
 * key left out, and each helper settles which. Several arrays are matched by position alone, above
 * all the sides with their figures, so those orders must stay in step. JsonText turns the finished
 * document into text.
 */
#include "export/json.h"

#include "analyse/statistics.h"
#include "export/side_colour.h"
#include "report/environment_report.h"
#include "tables/tests.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>

using nlohmann::ordered_json;

namespace {

double SecondsToTheMicrosecond(double seconds)
{
    return std::round(seconds * 1e6) / 1e6;
}

// Over all the runs' frames together, where "first" would mean nothing.
ordered_json PooledFrameTimesJson(const FrameTimeSummary& s)
{
    return {{"median", ToMicroseconds(s.medianMs)},
            {"p90", ToMicroseconds(s.p90Ms)},
            {"p99", ToMicroseconds(s.p99Ms)},
            {"max", ToMicroseconds(s.maxMs)}};
}

// Adds the first frame's time to the shared four figures. It is appended afterwards, so "first"
// comes last in the object.
ordered_json FrameTimesJson(const FrameTimeSummary& s)
{
    ordered_json times = PooledFrameTimesJson(s);
    times["first"] = ToMicroseconds(s.firstMs);
    return times;
}

// The probes become three arrays of equal length instead of an array of objects: entry i of
// "probe_cpus", "compute_probe_ms" and "blit_probe_ms" all belong to the same probe, so the three
// must be filled together.
ordered_json MachineJson(const TrialMachine& machine)
{
    ordered_json cpus = ordered_json::array(), compute = ordered_json::array(), blit = ordered_json::array();
    for (const CpuProbe& probe : machine.probes) {
        cpus.push_back(probe.cpu);
        compute.push_back(ToMicroseconds(probe.computeMs));
        blit.push_back(ToMicroseconds(probe.blitMs));
    }
    // "x_server_cpu_seconds" is entered as null first, which fixes its place among the keys and
    // keeps it present when there is no reading. The assignment below replaces the value without
    // moving the key.
    ordered_json json = {{"start_seconds", SecondsToTheMicrosecond(machine.startSeconds)},
                         {"cpu_seconds", SecondsToTheMicrosecond(machine.cpuSeconds)},
                         {"x_server_cpu_seconds", nullptr},
                         {"probe_cpus", std::move(cpus)},
                         {"compute_probe_ms", std::move(compute)},
                         {"blit_probe_ms", std::move(blit)}};
    if (machine.xServerCpuSeconds)
        json["x_server_cpu_seconds"] = SecondsToTheMicrosecond(*machine.xServerCpuSeconds);
    return json;
}

// Gives a trial's frame times twice: "frame_ms" is the summary and "frame_times_ms" has each frame
// in the order it is stored. The rates are written unrounded, unlike the times.
ordered_json TrialJson(const TrialSummary& trial)
{
    ordered_json times = ordered_json::array();
    for (double ms : trial.frameMs)
        times.push_back(ToMicroseconds(ms));
    return {{"frames", trial.frames},
            {"seconds", SecondsToTheMicrosecond(trial.seconds)},
            {"frame_ms", FrameTimesJson(trial.frameTimes)},
            {"frame_times_ms", std::move(times)},
            {"startup", {{"frames", trial.steady.startupFrames}, {"ms", ToMicroseconds(trial.steady.startupMs)}}},
            {"steady_fps", trial.steady.framesPerSecond},
            {"wall_seconds", SecondsToTheMicrosecond(trial.wallSeconds)},
            {"machine", MachineJson(trial.machine)}};
}

// The earlier measurements' spread an interval was drawn at.
ordered_json SpreadJson(const MachineSpread& spread)
{
    // The structure holds variances and the JSON gives standard deviations, hence the square
    // roots: a variance of 0.0004 is written as 0.02, which on the log scale is about 2 %.
    ordered_json json = {{"run_log_sd", std::sqrt(spread.runVariance)},
                         {"degrees_of_freedom", spread.degreesOfFreedom},
                         {"measurements", spread.measurements},
                         {"runs", spread.runs}};
    // "carried_by" is left out altogether, not set to null, when the spread has no persistent
    // state.
    if (const std::optional<PersistentState>& state = spread.carriedBy)
        json["carried_by"] = {{"noise_log_sd", std::sqrt(state->noiseVariance)},
                              {"state_log_sd", std::sqrt(state->stateVariance)},
                              {"persistence", state->persistence},
                              {"degrees_of_freedom", state->degreesOfFreedom}};
    return json;
}

// A side's frame rate over the runs, with its 95 % interval and that
// interval's degrees of freedom; null when a trial showed no frame.
ordered_json RateJson(const std::optional<LogEstimate>& rate)
{
    // A missing estimate makes the whole rate null, so a reader must test for that before looking
    // up "fps".
    if (!rate)
        return nullptr;
    // The estimate is kept as a logarithm, and exp brings it back to frames per second: 4.094
    // gives about 60. The interval stays null unless IntervalOf finds one.
    ordered_json json = {{"fps", std::exp(rate->log)}, {"interval", nullptr}};
    if (const std::optional<std::pair<double, double>> interval = IntervalOf(*rate)) {
        json["interval"] = {{"confidence", 0.95},
                            {"low", interval->first},
                            {"high", interval->second},
                            {"degrees_of_freedom", rate->degreesOfFreedom},
                            {"basis", ErrorBasisKey(rate->basis, rate->pooledRows)}};
        // The number of pooled tests is written only when the error comes from blocks and more
        // than one row was pooled; with a single row, or on another basis, the key is absent.
        if (rate->basis == ErrorBasis::kBlocks && rate->pooledRows > 1)
            json["interval"]["pooled_tests"] = rate->pooledRows;
        if (rate->spread)
            json["interval"]["machine_spread"] = SpreadJson(*rate->spread);
    }
    return json;
}

// Uses the pooled frame times, without "first", because these figures cover all of the side's
// runs. "rate" can be null as a whole.
ordered_json SideSummaryJson(const SideSummary& side)
{
    return {{"median_frames", side.counts.median},
            {"min_frames", side.counts.min},
            {"max_frames", side.counts.max},
            {"frame_ms", PooledFrameTimesJson(side.frameTimes)},
            {"startup_ms", ToMicroseconds(side.startupMs)},
            {"steady_fps", side.steadyFramesPerSecond},
            {"rate", RateJson(side.rate)}};
}

// Serves both the whole-run ratio and the steady one, so the two have the same shape. "percent"
// and "interval" are present even when null, while "half_width" and "variation" appear only when
// they were worked out.
ordered_json RatioJson(const RatioSummary& summary)
{
    ordered_json ratio = {{"comparable_runs", summary.comparableRuns}, {"percent", nullptr}, {"interval", nullptr}};
    if (summary.percent)
        ratio["percent"] = *summary.percent;
    if (summary.interval) {
        ratio["interval"] = {{"confidence", 0.95},
                             {"low", summary.interval->first},
                             {"high", summary.interval->second},
                             {"degrees_of_freedom", summary.degreesOfFreedom},
                             {"basis", ErrorBasisKey(summary.basis, summary.pooledRows)}};
        if (summary.basis == ErrorBasis::kBlocks && summary.pooledRows > 1)
            ratio["interval"]["pooled_tests"] = summary.pooledRows;
        if (summary.spread)
            ratio["interval"]["machine_spread"] = SpreadJson(*summary.spread);
    }
    // Written as the fraction it is stored as, so 0.015 stays 0.015. The precision entry's
    // "half_width_percent" is multiplied by 100 instead.
    if (summary.halfWidth)
        ratio["half_width"] = *summary.halfWidth;
    if (const std::optional<VarianceComponents>& c = summary.components)
        ratio["variation"] = {{"blocks", c->blocks},
                              {"runs_per_block", c->runsPerBlock},
                              {"run_to_run_log_sd", c->runToRun},
                              {"block_to_block_log_sd", c->blockToBlock},
                              {"variance_ratio", c->varianceRatio},
                              {"p_value", c->pValue}};
    return ratio;
}

// Names the two sides by their display names, not by the keys their figures sit under. The
// percentage is of "side" against "baseline".
ordered_json ComparisonJson(const Comparison& comparison)
{
    return {{"side", comparison.side.name},
            {"baseline", comparison.baseline.name},
            {"ratio", RatioJson(comparison.ratio)},
            {"verdict", VerdictKey(comparison)},
            {"steady_ratio", RatioJson(comparison.steadyRatio)}};
}

// Each side's figures under its key; with two sides, "ratio" and "verdict"
// are the second side's against the first, and "comparisons" has every side
// after the first.
ordered_json SummaryJson(const std::vector<Side>& sides, const TestSummary& summary)
{
    // Each side's key goes into the same object as fixed keys such as "runs", "ratio" and
    // "comparisons", so no side may have one of those as its key. The summary's sides must be in
    // the order of the list passed in.
    ordered_json json = {{"runs", summary.runs}};
    for (size_t side = 0; side < sides.size(); ++side)
        json[sides[side].key] = SideSummaryJson(summary.sides[side]);
    // With a single side there is nothing to compare, and front() on an empty vector would be
    // undefined. "comparisons" is still written then, as an empty array.
    if (!summary.comparisons.empty()) {
        json["ratio"] = RatioJson(summary.comparisons.front().ratio);
        json["verdict"] = VerdictKey(summary.comparisons.front());
        json["steady_ratio"] = RatioJson(summary.comparisons.front().steadyRatio);
    }
    ordered_json comparisons = ordered_json::array();
    for (const Comparison& comparison : summary.comparisons)
        comparisons.push_back(ComparisonJson(comparison));
    json["comparisons"] = std::move(comparisons);
    if (!summary.blitProbeMs.empty()) {
        // Keyed by CPU number, which has to be turned into text because JSON object keys are
        // strings. The whole key is absent when there were no probe times.
        ordered_json speed = ordered_json::object();
        for (const auto& [cpu, ms] : summary.blitProbeMs)
            speed[std::to_string(cpu)] = ToMicroseconds(ms);
        json["blit_probe_ms"] = std::move(speed);
    }
    return json;
}

// kShort leaves the switch and shares the final return, which also covers a value outside the
// enumeration. With no default label, a compiler can warn when a new state is not handled here.
const char* PrecisionStateKey(TestPrecisionState state)
{
    switch (state) {
    case TestPrecisionState::kShort: break;
    case TestPrecisionState::kMet: return "met";
    case TestPrecisionState::kUnreachable: return "unreachable";
    case TestPrecisionState::kRunCap: return "run-cap";
    }
    return "short";
}

ordered_json TestPrecisionJson(const TestPrecision& precision)
{
    // Both arms of the conditional are wrapped in ordered_json because a number and nullptr have
    // no common type. A half-width of 0.015 is written as 1.5.
    ordered_json json = {
        {"state", PrecisionStateKey(precision.state)},
        {"half_width_percent", precision.halfWidth ? ordered_json(*precision.halfWidth * 100) : ordered_json(nullptr)}};
    // An estimate of the runs needed is withheld when the goal is unreachable, even if one is
    // stored. The two keys appear together or not at all.
    if (precision.runsForGoal && precision.state != TestPrecisionState::kUnreachable) {
        json["runs_for_goal"] = *precision.runsForGoal;
        json["seconds_for_goal"] = precision.secondsForGoal;
    }
    return json;
}

// Describes the goal and how the measurement as a whole ended; how each test fared is in
// TestPrecisionJson. A null "max_seconds" means no time limit was set.
ordered_json PrecisionJson(const PrecisionSummary& precision)
{
    const PrecisionGoal& goal = precision.goal;
    return {{"goal_percent", goal.percent},
            {"minimum_runs", goal.minimumRuns},
            {"maximum_runs", goal.maximumRuns},
            {"max_seconds", goal.maxSeconds ? ordered_json(*goal.maxSeconds) : ordered_json(nullptr)},
            {"stop_reason", StopReasonKey(precision.stop)},
            {"wall_seconds", precision.wallSeconds}};
}

// Uses two orders that must not be mixed up. run.order is the order the sides were drawn in for
// that run, while run.trials follows the fixed order of the sides list, so a trial is found by the
// side's index there. Each run needs a non-empty order, since its front is read.
ordered_json RunsJson(const std::vector<Side>& sides, const std::vector<RunSummary>& runs)
{
    ordered_json json = ordered_json::array();
    for (const RunSummary& run : runs) {
        ordered_json order = ordered_json::array();
        for (const Side& side : run.order)
            order.push_back(side.name);
        ordered_json entry = {{"run", run.run}, {"first", run.order.front().name}};
        for (size_t side = 0; side < sides.size(); ++side)
            entry[sides[side].key] = TrialJson(run.trials[side]);
        entry["order"] = std::move(order);
        json.push_back(std::move(entry));
    }
    return json;
}

ordered_json CountAtRateJson(const CountAtRate& count)
{
    // count.kind indexes this array directly, so its values must be 0, 1 and 2 in this order. A
    // further kind needs a word here, or the lookup would run past the end.
    const char* kinds[] = {"below", "between", "above"};
    // The rounded count is still a double, so it is written with a decimal point: 1234.6 becomes
    // 1235.0.
    return {{"kind", kinds[count.kind]}, {"sprites", std::round(count.sprites)}};
}

// Each point has its rates under the side's key with "_fps" added, beside the runs they came from
// under the plain key. Rates, side figures and sides are matched by index.
ordered_json SweepTestsJson(const SweepSummary& sweep)
{
    ordered_json tests = ordered_json::array();
    for (const SweepTestSummary& test : sweep.tests) {
        const TestRow& row = test.test;
        ordered_json points = ordered_json::array();
        for (const SweepPointSummary& point : test.points) {
            ordered_json entry = {{"sprites", point.sprites}};
            for (size_t side = 0; side < sweep.sides.size(); ++side)
                entry[sweep.sides[side].key + "_fps"] = point.framesPerSecond[side];
            entry["runs"] = RunsJson(sweep.sides, point.runs);
            points.push_back(std::move(entry));
        }
        // Starts as null and turns into an object at the first keyed assignment.
        ordered_json sides;
        for (size_t side = 0; side < sweep.sides.size(); ++side) {
            const SweepSideSummary& figures = test.sides[side];
            sides[sweep.sides[side].key] = {
                {"slope", figures.slope ? ordered_json(*figures.slope) : ordered_json(nullptr)},
                {"sprites_at_60_fps", CountAtRateJson(figures.at60)},
                {"sprites_at_30_fps", CountAtRateJson(figures.at30)}};
        }
        tests.push_back({{"name", row.name}, {"heading", row.heading}, {"points", std::move(points)}, {"summary", sides}});
    }
    return tests;
}

// Holds the part that ratio changes and rate changes have in common. ChangeJson merges it into
// each entry, so its keys must not clash with the ones already there.
ordered_json ChangeOfJson(const Change& change)
{
    ordered_json json = {{"change_percent", change.percent}, {"interval", nullptr},
                         {"verdict", ChangeVerdictKey(change.verdict)}};
    if (change.interval)
        json["interval"] = {{"confidence", 0.95}, {"low_percent", change.interval->first},
                            {"high_percent", change.interval->second}};
    return json;
}

}  // namespace

ordered_json ChangeJson(const TestChange& change)
{
    ordered_json ratios = ordered_json::array();
    for (const RatioChange& ratio : change.ratios) {
        ordered_json entry = {{"side", ratio.side.name},
                              {"baseline", ratio.baseline.name},
                              {"before_percent", ratio.before},
                              {"after_percent", ratio.after}};
        // update copies the keys of the second object into this one, so the change, interval and
        // verdict sit level with "side" and the before and after figures, not in an object of
        // their own.
        entry.update(ChangeOfJson(ratio.change));
        ratios.push_back(std::move(entry));
    }
    ordered_json sides = ordered_json::array();
    for (const RateChange& rate : change.rates) {
        ordered_json entry = {{"side", rate.side.name}, {"before_fps", rate.before}, {"after_fps", rate.after}};
        entry.update(ChangeOfJson(rate.change));
        sides.push_back(std::move(entry));
    }
    ordered_json machineSpeed = ordered_json::array();
    for (const MachineSpeedChange& speed : change.machineSpeed)
        machineSpeed.push_back({{"cpu", speed.cpu},
                                {"before_blit_probe_ms", ToMicroseconds(speed.beforeMs)},
                                {"after_blit_probe_ms", ToMicroseconds(speed.afterMs)}});
    // A missing label is written as null, whereas "other_libraries" is added below only when there
    // are some to name.
    ordered_json json = {{"since", change.since},
                         {"label", change.label ? ordered_json(*change.label) : ordered_json(nullptr)},
                         {"measurement_id", change.measurementId},
                         {"noise_percent", change.noisePercent},
                         {"ratios", std::move(ratios)},
                         {"sides", std::move(sides)},
                         {"machine_speed", std::move(machineSpeed)}};
    if (!change.otherLibraries.empty()) {
        json["other_libraries"] = ordered_json::array();
        for (const Side& side : change.otherLibraries)
            json["other_libraries"].push_back(side.name);
    }
    return json;
}

std::string UtcTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc = {};
    // gmtime_r fills the caller's structure, not a shared static one, so another thread's call
    // cannot overwrite it. The formatted time is 20 characters for a four-digit year, which fits
    // the buffer with its terminator.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string VerdictKey(const Comparison& comparison)
{
    // The winner's own key goes in front, so a contender with the key "sfml" gives
    // "sfml-drew-more". kNotComparable falls to the final return, as does a value outside the
    // enumeration.
    switch (comparison.ratio.verdict) {
    case Verdict::kContenderDrewMore: return comparison.side.key + "-drew-more";
    case Verdict::kBaselineDrewMore: return comparison.baseline.key + "-drew-more";
    case Verdict::kWithinNoise: return "no-clear-difference";
    case Verdict::kNoInterval: return "no-interval";
    case Verdict::kNotComparable: break;
    }
    return "not-comparable";
}

std::string JsonExport(const Results& results)
{
    const MeasurementSettings& settings = results.settings;
    const Analysis& analysis = results.analysis;
    ordered_json testNames = ordered_json::array();
    for (const TestRow& test : settings.tests)
        testNames.push_back(test.name);
    ordered_json sides = ordered_json::array();
    // Goes by index because SideColour needs the whole list and the side's place in it.
    for (size_t s = 0; s < settings.sides.size(); ++s)
        sides.push_back({{"name", settings.sides[s].name},
                         {"key", settings.sides[s].key},
                         {"colour", SideColour(settings.sides, s)}});

    ordered_json environment = EnvironmentJson(results.environment);
    environment["warnings"] = results.warnings;

    // Begins as an empty array so that "tests" is an array in any case. A sweep's tests replace
    // it, and the measurement's tests are appended after whatever it holds.
    ordered_json tests = ordered_json::array();
    if (analysis.sweep)
        tests = SweepTestsJson(*analysis.sweep);
    const MeasurementSummary& measurement = analysis.measurement;
    for (size_t test = 0; test < measurement.tests.size(); ++test) {
        const TestSummary& summary = measurement.tests[test];
        const TestRow& row = summary.test;
        ordered_json entry = {{"name", row.name},
                              {"heading", row.heading},
                              {"runs", RunsJson(measurement.sides, summary.runSummaries)},
                              {"summary", SummaryJson(measurement.sides, summary)}};
        // The precision entries have no name to match on; they must be in the same order as the
        // measurement's tests and as many.
        if (measurement.precision)
            entry["summary"]["precision"] = TestPrecisionJson(measurement.precision->tests[test]);
        // The list of changes may be shorter than the tests, and an entry in it may be empty, so
        // the bound is checked before the element is read.
        if (test < results.changes.size() && results.changes[test])
            entry["summary"]["change"] = ChangeJson(*results.changes[test]);
        tests.push_back(std::move(entry));
    }

    // The large arrays are moved in, not copied, so they must not be used after this point. An
    // empty measurement id is written as null.
    ordered_json document = {
        {"program", {{"name", "sdl-sfml-bench"}, {"version", BENCH_VERSION}}},
        {"measurement_id", results.measurementId.empty() ? ordered_json(nullptr) : ordered_json(results.measurementId)},
        {"started", results.started},
        {"settings",
         {{"runs", settings.runs},
          {"warmup", settings.warmup},
          {"seconds", settings.seconds},
          {"tests", std::move(testNames)},
          {"sprites", settings.sprites},
          {"sweep", settings.sweep},
          {"sides", std::move(sides)}}},
        {"environment", std::move(environment)},
        {"tests", std::move(tests)},
        {"interrupted", analysis.interrupted},
    };
    if (measurement.precision)
        document["precision"] = PrecisionJson(*measurement.precision);
    // An empty text is not valid JSON and parse would throw, hence the test. The parsed document
    // is const, so looking up a key it lacks is undefined and not an insertion: all six keys
    // copied here must be in it.
    if (!results.countDocument.empty()) {
        const ordered_json counted = ordered_json::parse(results.countDocument);
        document["count"] = {{"measurement_id", counted["measurement_id"]}, {"started", counted["started"]},
                             {"settings", counted["settings"]}, {"tests", counted["tests"]},
                             {"wall_seconds", counted["wall_seconds"]}, {"interrupted", counted["interrupted"]}};
    }
    return JsonText(document, 2) + "\n";
}

std::string JsonText(const ordered_json& document, int indent)
{
    // The third argument leaves letters outside ASCII as UTF-8 and does not escape them. The
    // default error handler would throw on malformed text. Numbers that are infinite or not a
    // number are written as null by the library.
    return document.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}
