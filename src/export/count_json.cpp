#include "export/count_json.h"

#include "report/environment_report.h"
#include "tables/tests.h"

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

std::string CountComparisonJson(const CountComparison& comparison)
{
    ordered_json tests = ordered_json::array();
    for (const CountComparison::Test& test : comparison.tests) {
        ordered_json sides = ordered_json::array();
        for (const CountChange& side : test.sides)
            sides.push_back({{"side", side.side},
                             {"before_instructions_per_frame", side.before},
                             {"after_instructions_per_frame", side.after},
                             {"percent", side.percent},
                             {"verdict", side.changed ? "changed" : "within-noise"}});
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
    return document.dump(2) + "\n";
}

std::string CountJson(const Count& count, const std::vector<CountedTestFigures>& figures, int sprites,
                      const Environment& environment, const std::string& started, const std::string& measurementId)
{
    ordered_json sides = ordered_json::array();
    for (const Side& side : count.sides)
        sides.push_back({{"name", SideName(side)}, {"key", SideKey(side)}});
    ordered_json tests = ordered_json::array();
    for (size_t t = 0; t < figures.size(); ++t) {
        ordered_json bySide = ordered_json::object();
        for (size_t s = 0; s < count.sides.size(); ++s) {
            const SideCount& raw = count.tests[t].sides[s];
            const CountedSideFigures& side = figures[t].sides[s];
            ordered_json entry = {{"frames", raw.frames}, {"instructions", raw.instructions}};
            entry["instructions_per_frame"] = side.instructionsPerFrame ? ordered_json(*side.instructionsPerFrame) : nullptr;
            if (s > 0)
                entry["share_of_first"] = side.shareOfFirst ? ordered_json(*side.shareOfFirst) : nullptr;
            if (!raw.failure.empty())
                entry["failure"] = raw.failure;
            bySide[SideKey(count.sides[s])] = std::move(entry);
        }
        tests.push_back({{"name", TestAt(figures[t].test).name}, {"heading", TestAt(figures[t].test).heading},
                         {"count", std::move(bySide)}});
    }
    const ordered_json document = {
        {"program", {{"name", "sdl-sfml-bench"}, {"version", BENCH_VERSION}}},
        {"measurement_id", measurementId},
        {"started", started},
        {"settings",
         {{"count", "instructions"},
          {"frames", count.framesAsked},
          {"sprites", sprites},
          {"frame_time", "frame k drawn as at k/60 s"},
          {"rasteriser_threads", count.rasteriserThreads},
          {"sides", std::move(sides)}}},
        {"environment", EnvironmentJson(environment)},
        {"tests", std::move(tests)},
        {"wall_seconds", count.wallSeconds},
        {"interrupted", count.interrupted},
    };
    return document.dump(2) + "\n";
}
