#include "history/history_series.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// The item that matches, added at the end where none does.
template <typename Item, typename Matches>
Item& FoundOrAdded(std::vector<Item>& items, Matches&& matches, Item added)
{
    const auto found = std::find_if(items.begin(), items.end(), matches);
    return found != items.end() ? *found : items.emplace_back(std::move(added));
}

// The key's number, from 1, in the order the keys first appear.
int NumberOfKey(std::vector<std::string>& keys, const std::string& key)
{
    const std::string& found = FoundOrAdded(keys, [&key](const std::string& k) { return k == key; }, key);
    return static_cast<int>(&found - keys.data()) + 1;
}

void AddCounts(HistorySummary& summary, const std::vector<std::string>& documents, double noisePercent)
{
    for (const std::string& text : documents) {
        const nlohmann::ordered_json document = nlohmann::ordered_json::parse(text, nullptr, false);
        if (document.is_discarded())
            continue;
        const std::string id = document.value("measurement_id", std::string());
        const auto measurement = std::find_if(summary.measurements.begin(), summary.measurements.end(),
                                              [&id](const SavedMeasurement& m) { return m.id == id; });
        if (measurement == summary.measurements.end())
            continue;
        const size_t position = static_cast<size_t>(measurement - summary.measurements.begin());
        const nlohmann::ordered_json& settings = document.at("settings");
        const std::string key = measurement->machineKey + "; sprites=" + std::to_string(settings.value("sprites", 0)) +
                                "; frames=" + std::to_string(settings.value("frames", 0));
        const int number = NumberOfKey(summary.countKeys, key);
        for (const nlohmann::ordered_json& test : document.at("tests"))
            for (const auto& [side, figures] : test.at("count").items()) {
                const nlohmann::ordered_json& perFrame = figures.at("instructions_per_frame");
                if (!perFrame.is_number())
                    continue;
                const std::string name = test.at("name").get<std::string>();
                CountHistoryRow& row = FoundOrAdded(
                    summary.countRows, [&](const CountHistoryRow& r) { return r.test == name && r.side == side; },
                    CountHistoryRow{name, side, {}});
                CountHistorySeries& series = FoundOrAdded(
                    row.series, [number](const CountHistorySeries& s) { return s.build == number; },
                    CountHistorySeries{number, {}});
                CountHistoryPoint point{position, perFrame.get<double>(), std::nullopt};
                if (!series.points.empty())
                    point.change = CountChangeBetween(side, series.points.back().instructionsPerFrame,
                                                      point.instructionsPerFrame, noisePercent);
                series.points.push_back(point);
            }
    }
}

// What the ratio's two sides drew through, where the measurement recorded
// it: a library swapped beneath a side starts a series of its own.
std::string LibrariesOfRatio(const SavedMeasurement& measurement, const SavedRatio& ratio)
{
    std::string text;
    for (const std::string& side : {ratio.baseline, ratio.side}) {
        const auto libraries = measurement.sideLibraries.find(side);
        if (libraries != measurement.sideLibraries.end())
            text += (text.empty() ? "" : "; ") + side + ": " + libraries->second;
    }
    return text;
}

}  // namespace

HistorySummary SummariseHistory(std::vector<SavedMeasurement> measurements, double noisePercent,
                                const std::vector<std::string>& countDocuments, double countNoisePercent)
{
    HistorySummary summary;
    summary.measurements = std::move(measurements);
    for (size_t position = 0; position < summary.measurements.size(); ++position) {
        const SavedMeasurement& measurement = summary.measurements[position];
        if (measurement.kind == "count")
            continue;  // keyed by its build, not its machine: below
        const int number = NumberOfKey(summary.machines, measurement.machineKey);
        for (const SavedMeasurement::Ratio& saved : measurement.ratios) {
            if (!saved.ratio.percent)
                continue;
            const std::string libraries = LibrariesOfRatio(measurement, saved.ratio);
            HistoryRow& row = FoundOrAdded(
                summary.rows,
                [&](const HistoryRow& r) {
                    return r.test == saved.test && r.side == saved.ratio.side && r.baseline == saved.ratio.baseline;
                },
                HistoryRow{saved.test, saved.ratio.side, saved.ratio.baseline, {}});
            HistorySeries& series = FoundOrAdded(
                row.series, [&](const HistorySeries& s) { return s.machine == number && s.libraries == libraries; },
                HistorySeries{number, libraries, {}});
            HistoryPoint point{position, *saved.ratio.percent, saved.ratio.interval, saved.ratio.degreesOfFreedom,
                               std::nullopt};
            if (!series.points.empty() && point.percent > 0 && series.points.back().percent > 0) {
                const HistoryPoint& before = series.points.back();
                point.change = ChangeBetween(EstimateOfRatio(before.percent, before.interval, before.degreesOfFreedom),
                                             EstimateOfRatio(point.percent, point.interval, point.degreesOfFreedom),
                                             noisePercent);
            }
            series.points.push_back(point);
        }
    }
    AddCounts(summary, countDocuments, countNoisePercent);
    return summary;
}
