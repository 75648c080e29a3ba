/*
 * Turns a JSON results document into the rows a history stores. RowsOfDocument parses the text,
 * fills the measurement row first, then walks the tests to add a row per trial and per ratio; a
 * test without points takes its sprite count from the measurement row. Frame times go to the trial
 * rows, and the stored document is a copy without them. A count yields neither trials nor ratios.
 * RowsAsKept applies the same stripping to rows that already exist. A required key that is absent
 * makes the JSON library throw, so partly filled rows are not returned.
 */
#include "history/stored_rows.h"

#include "export/json.h"
#include "history/results_document.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>

using nlohmann::ordered_json;

namespace {

// The first match wins: a sweep that also has a precision or several runs is still a sweep. Runs
// missing from the settings count as 1, which gives single.
std::string KindOf(const ordered_json& document)
{
    if (IsCountDocument(document))
        return "count";
    const ordered_json& settings = document.at("settings");
    if (settings.value("sweep", false))
        return "sweep";
    if (document.contains("precision"))
        return "precision";
    return settings.value("runs", 1) > 1 ? "runs" : "single";
}

// Adds one row per run and side, run by run; a side absent from a run gets no row.
void AddTrials(std::vector<TrialRow>& rows, const std::string& test, int sprites, const ordered_json& runs,
               const std::vector<std::string>& sides)
{
    for (const ordered_json& run : runs)
        for (const std::string& side : sides) {
            if (!run.contains(side))
                continue;
            const ordered_json& trial = run.at(side);
            const ordered_json& times = trial.at("frame_times_ms");
            TrialRow& row = rows.emplace_back();
            row.test = test;
            row.sprites = sprites;
            row.run = run.at("run").get<int>();
            row.side = side;
            row.frames = trial.at("frames").get<int>();
            // Counted from the times themselves, so it can differ from frames, which is the
            // document's own figure.
            row.framesShown = static_cast<int>(times.size());
            row.seconds = trial.at("seconds").get<double>();
            if (trial.contains("wall_seconds"))
                row.wallSeconds = trial.at("wall_seconds").get<double>();
            row.frameMs = times.dump();
        }
}

void AddRatios(std::vector<RatioRow>& rows, const ordered_json& test, const ordered_json& document)
{
    const ordered_json& summary = test.at("summary");
    // The fallback is evaluated even when the summary states its runs, so the test needs a runs
    // array either way.
    const int runs = summary.value("runs", static_cast<int>(test.at("runs").size()));
    const std::string name = test.at("name").get<std::string>();
    for (const SummaryRatio& ratio : RatiosOfSummary(document, summary, runs)) {
        RatioRow& row = rows.emplace_back();
        row.test = name;
        row.side = ratio.ratio.side;
        row.baseline = ratio.ratio.baseline;
        row.runs = runs;
        row.percent = ratio.ratio.percent;
        // Without an interval, low, high and the degrees of freedom all stay unset.
        if (ratio.ratio.interval) {
            row.low = ratio.ratio.interval->first;
            row.high = ratio.ratio.interval->second;
            row.degreesOfFreedom = ratio.ratio.degreesOfFreedom;
        }
        row.verdict = ratio.verdict;
    }
}

// The document as the history keeps it: each trial's frame times are in
// its row of trials, so they leave the document, which is kept without
// indentation. Kept in both, indented, a 16-run measurement of the five
// tests took 1.4 MB.
std::string StoredDocument(ordered_json document)
{
    const auto dropFrameTimes = [](ordered_json& runs) {
        // A run also holds plain values such as its number, so only objects are touched. Erasing
        // an absent key does nothing, so a document already stripped can go through again.
        for (ordered_json& run : runs)
            for (auto& [key, trial] : run.items())
                if (trial.is_object())
                    trial.erase("frame_times_ms");
    };
    for (ordered_json& test : document.at("tests")) {
        if (test.contains("points"))
            for (ordered_json& point : test.at("points"))
                dropFrameTimes(point.at("runs"));
        else if (test.contains("runs"))
            dropFrameTimes(test.at("runs"));
    }
    return JsonText(document);
}

}  // namespace

std::string MachineKey(const ordered_json& environment)
{
    std::string key;
    for (const char* field : {"cpu_model", "gl_renderer", "sdl_version", "sdl_ttf_version", "sdl_gfx_version",
                              "sfml_version", "kernel"}) {
        const auto found = environment.find(field);
        // An absent or non-text field still leaves its name and equals sign, as in "sdl_version=",
        // so the key keeps its seven parts in a fixed order.
        key += (key.empty() ? "" : "; ") + std::string(field) + "=" +
               (found != environment.end() && found->is_string() ? found->get<std::string>() : "");
    }
    return key;
}

std::string CountKey(const ordered_json& environment, const std::string& programVersion)
{
    const auto text = [&environment](const char* field) {
        const auto found = environment.find(field);
        return found != environment.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    // Missing libraries go in as an empty object, and a missing feature list or renderer as empty
    // text, so older documents still get a key.
    return "count; cpu_features=" + text("cpu_features") + "; gl_renderer=" + text("gl_renderer") +
           "; libraries=" + JsonText(environment.value("libraries", ordered_json::object())) + "; program=" + programVersion;
}

StoredRows RowsOfDocument(const std::string& text, const std::optional<std::string>& label)
{
    const ordered_json document = ordered_json::parse(text);
    const ordered_json& settings = document.at("settings");
    // Results files of earlier versions may lack the environment, the
    // program's version or the start, and the settings at their defaults.
    const ordered_json environment = document.value("environment", ordered_json::object());
    const std::vector<std::string> keys = SideKeys(document);

    StoredRows rows;
    MeasurementRow& m = rows.measurement;
    m.id = document.at("measurement_id").get<std::string>();
    m.started = document.value("started", std::string());
    m.programVersion = document.value("program", ordered_json::object()).value("version", std::string());
    m.label = label;
    m.kind = KindOf(document);
    const bool counted = m.kind == "count";
    m.machineKey = counted ? CountKey(environment, m.programVersion) : MachineKey(environment);
    // A count has frames, not seconds.
    m.seconds = counted ? 0 : settings.value("seconds", 5.0);
    m.sprites = settings.value("sprites", 2000);
    m.warmup = settings.value("warmup", 0);
    for (const std::string& key : keys)
        m.sides += (m.sides.empty() ? "" : ",") + key;
    m.allocator = environment.value("allocator", std::string());
    m.interrupted = document.value("interrupted", false);
    // StoredDocument takes its argument by value and strips that copy, so the loop below still
    // finds the frame times in document.
    m.document = StoredDocument(document);

    for (const ordered_json& test : document.at("tests")) {
        const std::string name = test.at("name").get<std::string>();
        if (counted) {
            continue;  // its figures are in its document
        } else if (test.contains("points")) {
            for (const ordered_json& point : test.at("points"))
                AddTrials(rows.trials, name, point.at("sprites").get<int>(), point.at("runs"), keys);
        } else {
            // Without points, every trial has the sprite count of the settings, 2000 where they
            // give none.
            AddTrials(rows.trials, name, m.sprites, test.at("runs"), keys);
            AddRatios(rows.ratios, test, document);
        }
    }
    return rows;
}

StoredRows RowsAsKept(StoredRows rows)
{
    rows.measurement.document = StoredDocument(ordered_json::parse(rows.measurement.document));
    return rows;
}
