#include "history/history_series.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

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
        auto build = std::find(summary.countKeys.begin(), summary.countKeys.end(), key);
        if (build == summary.countKeys.end())
            build = summary.countKeys.insert(summary.countKeys.end(), key);
        const int number = static_cast<int>(build - summary.countKeys.begin()) + 1;
        for (const nlohmann::ordered_json& test : document.at("tests"))
            for (const auto& [side, figures] : test.at("count").items()) {
                const nlohmann::ordered_json& perFrame = figures.at("instructions_per_frame");
                if (!perFrame.is_number())
                    continue;
                const std::string name = test.at("name").get<std::string>();
                auto row = std::find_if(summary.countRows.begin(), summary.countRows.end(),
                                        [&](const CountHistoryRow& r) { return r.test == name && r.side == side; });
                if (row == summary.countRows.end())
                    row = summary.countRows.insert(summary.countRows.end(), {name, side, {}});
                auto series = std::find_if(row->series.begin(), row->series.end(),
                                           [number](const CountHistorySeries& s) { return s.build == number; });
                if (series == row->series.end())
                    series = row->series.insert(row->series.end(), {number, {}});
                CountHistoryPoint point{position, perFrame.get<double>(), std::nullopt};
                if (!series->points.empty())
                    point.change = CountChangeBetween(side, series->points.back().instructionsPerFrame,
                                                      point.instructionsPerFrame, noisePercent);
                series->points.push_back(point);
            }
    }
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
        auto machine = std::find(summary.machines.begin(), summary.machines.end(), measurement.machineKey);
        if (machine == summary.machines.end())
            machine = summary.machines.insert(summary.machines.end(), measurement.machineKey);
        const int number = static_cast<int>(machine - summary.machines.begin()) + 1;
        for (const SavedMeasurement::Ratio& saved : measurement.ratios) {
            if (!saved.ratio.percent)
                continue;
            auto row = std::find_if(summary.rows.begin(), summary.rows.end(), [&](const HistoryRow& r) {
                return r.test == saved.test && r.side == saved.ratio.side && r.baseline == saved.ratio.baseline;
            });
            if (row == summary.rows.end())
                row = summary.rows.insert(summary.rows.end(), {saved.test, saved.ratio.side, saved.ratio.baseline, {}});
            auto series = std::find_if(row->series.begin(), row->series.end(),
                                       [number](const HistorySeries& s) { return s.machine == number; });
            if (series == row->series.end())
                series = row->series.insert(row->series.end(), {number, {}});
            HistoryPoint point{position, *saved.ratio.percent, saved.ratio.interval, saved.ratio.degreesOfFreedom,
                               std::nullopt};
            if (!series->points.empty() && point.percent > 0 && series->points.back().percent > 0) {
                const HistoryPoint& before = series->points.back();
                point.change = ChangeBetween(EstimateOfRatio(before.percent, before.interval, before.degreesOfFreedom),
                                             EstimateOfRatio(point.percent, point.interval, point.degreesOfFreedom),
                                             noisePercent);
            }
            series->points.push_back(point);
        }
    }
    AddCounts(summary, countDocuments, countNoisePercent);
    return summary;
}
