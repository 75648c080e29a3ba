/*
 * Builds two JSON documents, one for a count and one for a comparison of two counts, each as text
 * ending in a newline. CountJson walks tests and sides by index, joins the raw counts with the
 * figures derived from them, and goes down through BreakdownJson and PartsJson to WithFigures,
 * which lays out the figures of a part. CountChangeJson serves both documents: a side before and
 * after in a comparison, and one build against another within a count. A reader must allow for
 * null figures and for keys left out, such as those for cycles where none were estimated.
 */
#include "export/count_json.h"
#include "export/json.h"

#include "report/environment_report.h"
#include "tables/tests.h"

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {

// A part's figures, after the fields that name it; its estimated cycles
// too where the caches were simulated.
ordered_json WithFigures(ordered_json named, const WorkPart& part, bool cycles)
{
    // The object arrives by value with its naming fields already in it. ordered_json keeps the
    // order of insertion, so the figures follow the names in the output.
    named["instructions"] = part.instructions;
    named["instructions_per_frame"] = part.perFrame;
    named["share"] = part.share;
    if (cycles) {
        named["estimated_cycles"] = part.cycles;
        named["estimated_cycles_per_frame"] = part.cyclesPerFrame;
    }
    return named;
}

ordered_json LibraryJson(const WorkPart& part, bool cycles)
{
    return WithFigures({{"name", part.library}, {"file", part.file}, {"program", part.program}}, part, cycles);
}

ordered_json FunctionJson(const WorkPart& part, bool cycles)
{
    // The keys "source" and "line" are present for every function: an empty file name or a line of
    // 0 or below becomes null, so a reader can tell an unknown place from a real one.
    return WithFigures({{"function", part.function},
                        {"library", part.library},
                        {"source", part.file.empty() ? ordered_json(nullptr) : ordered_json(part.file)},
                        {"line", part.line > 0 ? ordered_json(part.line) : ordered_json(nullptr)}},
                       part, cycles);
}

// An entry point's work is below it, in other functions' lines: it has
// calls, not a source line.
ordered_json EntryPointJson(const WorkPart& part, bool cycles)
{
    return WithFigures({{"function", part.function}, {"library", part.library}, {"calls", part.calls}}, part, cycles);
}

// The caller picks the shape of the entries by passing LibraryJson, FunctionJson or
// EntryPointJson, which is why all three share one signature, and why LibraryJson takes cycles
// just to hand it on. The order of the parts is kept as given.
ordered_json PartsJson(const std::vector<WorkPart>& parts, ordered_json (*partJson)(const WorkPart&, bool), bool cycles)
{
    ordered_json json = ordered_json::array();
    for (const WorkPart& part : parts)
        json.push_back(partJson(part, cycles));
    return json;
}

// Where a side's work went: every library, the costliest functions and
// the rest, the entry points with the work below each.
ordered_json BreakdownJson(const WorkFigures& work, bool cycles)
{
    // The rest of the functions is a single object, not a list. It starts from an empty object, so
    // it holds figures and no name.
    return {{"libraries", PartsJson(work.libraries, LibraryJson, cycles)},
            {"functions", PartsJson(work.functions, FunctionJson, cycles)},
            {"other_functions", WithFigures(ordered_json::object(), work.otherFunctions, cycles)},
            {"entry_points", PartsJson(work.entryPoints, EntryPointJson, cycles)}};
}

const auto OrNull = [](const std::optional<double>& figure) {
    return figure ? ordered_json(*figure) : ordered_json(nullptr);
};

// Serves both lists under "moved". The figures are per frame, and the two lists differ in whether
// an entry carries a function name.
ordered_json MovedJson(const std::vector<PartChange>& changes)
{
    ordered_json json = ordered_json::array();
    for (const PartChange& change : changes) {
        ordered_json entry = ordered_json::object();
        // A change with an empty function name stands for a library as a whole, so the key is left
        // out and not written as an empty string.
        if (!change.function.empty())
            entry["function"] = change.function;
        entry["library"] = change.library;
        entry["before_instructions_per_frame"] = change.before;
        entry["after_instructions_per_frame"] = change.after;
        entry["change"] = change.change;
        // The percentage is optional and becomes null where there is none; "change" still gives
        // the difference in that case.
        entry["percent"] = change.percent ? ordered_json(*change.percent) : ordered_json(nullptr);
        json.push_back(std::move(entry));
    }
    return json;
}


// One side's change in work per frame, with the parts that moved where it
// changed.
ordered_json CountChangeJson(const CountChange& side)
{
    // The verdict follows side.changed, which was settled earlier; the percentage is not held
    // against the noise threshold again here.
    ordered_json json = {{"side", side.side},
                         {"before_instructions_per_frame", side.before},
                         {"after_instructions_per_frame", side.after},
                         {"percent", side.percent},
                         {"verdict", side.changed ? "changed" : "within-noise"}};
    // Both figures are needed for a before and after, so with one of them missing neither key is
    // written.
    if (side.cyclesBefore && side.cyclesAfter) {
        json["before_estimated_cycles_per_frame"] = *side.cyclesBefore;
        json["after_estimated_cycles_per_frame"] = *side.cyclesAfter;
    }
    // "moved" is present only with the verdict "changed"; a reader has to test for the key.
    if (side.changed)
        json["moved"] = {{"libraries", MovedJson(side.moved.libraries)}, {"functions", MovedJson(side.moved.functions)}};
    return json;
}

// The counted frames left out of a side's work per frame.
ordered_json OneTimeWorkJson(const std::vector<OneTimeWork>& oneTime)
{
    ordered_json json = ordered_json::array();
    for (const OneTimeWork& frame : oneTime)
        json.push_back({{"frame", frame.frame}, {"instructions", frame.instructions}, {"library", frame.library}});
    return json;
}

}  // namespace

std::string CountComparisonJson(const CountComparison& comparison)
{
    ordered_json tests = ordered_json::array();
    for (const CountComparison::Test& test : comparison.tests) {
        // Sides are a list here, each entry naming itself in "side", while CountJson writes a
        // test's sides as an object under their keys.
        ordered_json sides = ordered_json::array();
        for (const CountChange& side : test.sides)
            sides.push_back(CountChangeJson(side));
        tests.push_back({{"name", test.name}, {"heading", test.heading}, {"sides", std::move(sides)}});
    }
    const ordered_json document = {
        {"program", {{"name", "sdl-sfml-bench"}, {"version", BENCH_VERSION}}},
        {"baseline", {{"path", comparison.beforePath}, {"started", comparison.beforeStarted}}},
        {"contender", {{"path", comparison.afterPath}, {"started", comparison.afterStarted}}},
        {"count", "instructions"},
        {"noise_percent", comparison.noisePercent},
        {"warnings", comparison.warnings},
        {"tests", std::move(tests)},
    };
    return JsonText(document, 2) + "\n";
}

std::string CountJson(const Count& count, const std::vector<CountedTestFigures>& figures, int sprites,
                      const Environment& environment, const std::string& started, const std::string& measurementId)
{
    ordered_json sides = ordered_json::array();
    // The key written here is the one that names the side's entry under "count" in each test, so
    // it links the settings to the figures.
    for (const Side& side : count.sides)
        sides.push_back({{"name", side.name}, {"key", side.key}});
    ordered_json tests = ordered_json::array();
    // count.tests and figures are parallel: index t must be the same test in both, and index s the
    // same side in count.sides and in both lists of sides. Nothing here checks the lengths, so
    // figures have to be made from this same count.
    for (size_t t = 0; t < figures.size(); ++t) {
        ordered_json bySide = ordered_json::object();
        for (size_t s = 0; s < count.sides.size(); ++s) {
            const SideCount& raw = count.tests[t].sides[s];
            const CountedSideFigures& side = figures[t].sides[s];
            ordered_json entry = {{"frames", raw.frames}, {"instructions", raw.instructions}};
            entry["one_time_work"] = OneTimeWorkJson(raw.oneTime);
            // The raw total and the frames are written in any case, but the figure per frame is
            // null where none could be derived.
            entry["instructions_per_frame"] = side.instructionsPerFrame ? ordered_json(*side.instructionsPerFrame) : nullptr;
            // The first side is the one the others are measured against, so its entry has no share
            // at all, while another side without a share gets null. With sides A and B, only B has
            // the key.
            if (s > 0)
                entry["share_of_first"] = side.shareOfFirst ? ordered_json(*side.shareOfFirst) : nullptr;
            if (count.cyclesEstimated) {
                entry["estimated_cycles"] = raw.cycles;
                entry["estimated_cycles_per_frame"] = OrNull(side.cyclesPerFrame);
                if (s > 0)
                    entry["cycles_share_of_first"] = OrNull(side.cyclesShareOfFirst);
            }
            // An entry holds either "failure" or "breakdown", so the presence of "failure" tells a
            // reader that there is no breakdown to look for.
            if (!raw.failure.empty())
                entry["failure"] = raw.failure;
            else
                entry["breakdown"] = BreakdownJson(side.work, count.cyclesEstimated);
            // Entries are filed under the side's key, so the keys must differ: a second side with
            // the same key would replace the first.
            bySide[count.sides[s].key] = std::move(entry);
        }
        ordered_json builds = ordered_json::array();
        for (const BuildAgainstBuild& build : figures[t].builds) {
            ordered_json entry = CountChangeJson(build.change);
            // CountChangeJson has already written "side" from the change itself. This replaces the
            // value with the side's key and leaves the field in its place at the front; build.side
            // and build.against are indexes into count.sides.
            entry["side"] = count.sides[build.side].key;
            entry["against"] = count.sides[build.against].key;
            builds.push_back(std::move(entry));
        }
        tests.push_back({{"name", figures[t].test.name}, {"heading", figures[t].test.heading},
                         {"count", std::move(bySide)}, {"builds", std::move(builds)}});
    }
    // The document is not const, unlike the one in CountComparisonJson, because two settings are
    // added to it below, after the fields that every count has.
    ordered_json document = {
        {"program", {{"name", "sdl-sfml-bench"}, {"version", BENCH_VERSION}}},
        {"measurement_id", measurementId},
        {"started", started},
        {"settings",
         {{"count", count.cyclesEstimated ? "cycles" : "instructions"},
          {"frames", count.framesAsked},
          {"one_time_work_percent", kOneTimeWorkPercent},
          {"sprites", sprites},
          {"frame_time", "frame k drawn as at k/60 s"},
          {"rasteriser_threads", count.rasteriserThreads},
          {"shader_cache_disabled", count.shaderCacheDisabled},
          {"sides", std::move(sides)}}},
        {"environment", EnvironmentJson(environment)},
        {"tests", std::move(tests)},
        {"wall_seconds", count.wallSeconds},
        {"interrupted", count.interrupted},
    };
    // Only where it was counted, so that the settings of every count
    // without it read as they always have.
    if (count.xServerCounted)
        document["settings"]["x_server"] = "counted, each side in a private Xvfb";
    // The cost of each kind of access is stored with the count, so that estimates made with other
    // constants can be told apart later.
    if (count.cyclesEstimated)
        document["settings"]["estimated_cycles"] = {{"l1_hit", kL1HitCycles},
                                                    {"last_level_hit", kLastLevelHitCycles},
                                                    {"ram_access", kRamAccessCycles}};
    return JsonText(document, 2) + "\n";
}
