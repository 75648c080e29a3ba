#include "history/history_series.h"

#include <algorithm>

HistorySummary SummariseHistory(std::vector<SavedMeasurement> measurements, double noisePercent)
{
    HistorySummary summary;
    summary.measurements = std::move(measurements);
    for (size_t position = 0; position < summary.measurements.size(); ++position) {
        const SavedMeasurement& measurement = summary.measurements[position];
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
    return summary;
}
