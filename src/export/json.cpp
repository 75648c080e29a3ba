#include "export/json.h"

#include "driver.h"
#include "summary.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>

using nlohmann::ordered_json;

namespace {

double ToMicroseconds(double ms)
{
    return std::round(ms * 1000) / 1000;
}

// Over all the runs' frames together, where "first" would mean nothing.
ordered_json PooledFrameTimesJson(const FrameTimeSummary& s)
{
    return {{"median", ToMicroseconds(s.medianMs)},
            {"p90", ToMicroseconds(s.p90Ms)},
            {"p99", ToMicroseconds(s.p99Ms)},
            {"max", ToMicroseconds(s.maxMs)}};
}

ordered_json FrameTimesJson(const FrameTimeSummary& s)
{
    ordered_json times = PooledFrameTimesJson(s);
    times["first"] = ToMicroseconds(s.firstMs);
    return times;
}

ordered_json TrialJson(const TrialResult& trial)
{
    ordered_json times = ordered_json::array();
    for (double ms : trial.frameMs)
        times.push_back(ToMicroseconds(ms));
    return {{"frames", trial.frames},
            {"seconds", std::round(trial.seconds * 1e6) / 1e6},
            {"frame_ms", FrameTimesJson(SummariseFrameTimes(trial.frameMs))},
            {"frame_times_ms", std::move(times)}};
}

ordered_json SideSummaryJson(const SideSummary& side)
{
    return {{"median_frames", side.counts.median},
            {"min_frames", side.counts.min},
            {"max_frames", side.counts.max},
            {"frame_ms", PooledFrameTimesJson(side.frameTimes)}};
}

ordered_json SummaryJson(const TestSummary& summary)
{
    ordered_json ratio = {{"comparable_runs", summary.ratio.comparableRuns}, {"percent", nullptr}, {"interval", nullptr}};
    if (summary.ratio.percent)
        ratio["percent"] = *summary.ratio.percent;
    if (summary.ratio.interval)
        ratio["interval"] = {{"confidence", 0.95},
                             {"low", summary.ratio.interval->first},
                             {"high", summary.ratio.interval->second}};
    return {{"runs", summary.runs},
            {"sdl", SideSummaryJson(summary.sdl)},
            {"sfml", SideSummaryJson(summary.sfml)},
            {"ratio", std::move(ratio)},
            {"verdict", VerdictKey(summary.ratio.verdict)}};
}

ordered_json RunsJson(const std::vector<PairResult>& pairs)
{
    ordered_json runs = ordered_json::array();
    for (const PairResult& pair : pairs)
        runs.push_back(
            {{"run", pair.run}, {"first", SideName(pair.first)}, {"sdl", TrialJson(pair.sdl)}, {"sfml", TrialJson(pair.sfml)}});
    return runs;
}

ordered_json CountAtRateJson(const CountAtRate& count)
{
    const char* kinds[] = {"below", "between", "above"};
    return {{"kind", kinds[count.kind]}, {"sprites", std::round(count.sprites)}};
}

ordered_json SweepTestsJson(const Sweep& sweep)
{
    ordered_json tests = ordered_json::array();
    for (const SweepResults& results : sweep.tests) {
        const TestRow& row = TestAt(results.test);
        ordered_json points = ordered_json::array();
        for (const SweepPoint& point : results.points)
            points.push_back({{"sprites", point.sprites},
                              {"sdl_fps", point.sdlRate},
                              {"sfml_fps", point.sfmlRate},
                              {"runs", RunsJson(point.runs)}});
        ordered_json sides;
        for (const Side side : {Side::kSDL, Side::kSFML}) {
            const std::vector<RatePoint> rates = RatePoints(results, side);
            const std::optional<double> slope = LogLogSlope(rates);
            sides[side == Side::kSDL ? "sdl" : "sfml"] = {
                {"slope", slope ? ordered_json(*slope) : ordered_json(nullptr)},
                {"sprites_at_60_fps", CountAtRateJson(SpritesAtRate(rates, 60))},
                {"sprites_at_30_fps", CountAtRateJson(SpritesAtRate(rates, 30))}};
        }
        tests.push_back({{"name", row.name}, {"heading", row.heading}, {"points", std::move(points)}, {"summary", sides}});
    }
    return tests;
}

}  // namespace

std::string UtcTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc = {};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

const char* VerdictKey(Verdict verdict)
{
    switch (verdict) {
    case Verdict::kSfmlDrewMore: return "sfml-drew-more";
    case Verdict::kSdlDrewMore: return "sdl-drew-more";
    case Verdict::kWithinNoise: return "no-clear-difference";
    case Verdict::kNoInterval: return "no-interval";
    case Verdict::kNotComparable: break;
    }
    return "not-comparable";
}

std::string JsonExport(const Results& results)
{
    const Options& options = results.options;
    ordered_json testNames = ordered_json::array();
    for (int test : options.tests)
        testNames.push_back(TestAt(test).name);

    ordered_json environment = EnvironmentJson(results.environment);
    environment["warnings"] = results.warnings;

    ordered_json tests = ordered_json::array();
    if (results.sweep)
        tests = SweepTestsJson(*results.sweep);
    for (const TestResults& testResults : results.measurement.tests) {
        const TestRow& row = TestAt(testResults.test);
        tests.push_back({{"name", row.name},
                         {"heading", row.heading},
                         {"runs", RunsJson(testResults.runs)},
                         {"summary", SummaryJson(SummariseTest(testResults))}});
    }

    const ordered_json document = {
        {"program", {{"name", "sdl-sfml-bench"}, {"version", BENCH_VERSION}}},
        {"started", results.started},
        {"settings",
         {{"runs", options.runs},
          {"warmup", options.warmup},
          {"seconds", options.seconds},
          {"tests", std::move(testNames)},
          {"sprites", options.sprites},
          {"sweep", options.sweep}}},
        {"environment", std::move(environment)},
        {"tests", std::move(tests)},
        {"interrupted", results.measurement.interrupted || (results.sweep && results.sweep->interrupted)},
    };
    return document.dump(2) + "\n";
}
