#include "history/history_store.h"

#include "history/results_document.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>

std::string NewMeasurementId()
{
    std::random_device source;
    std::ostringstream id;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
        id << part;
    }
    return id.str();
}

std::optional<SavedTest> HistoryStore::Earlier(const std::string& test, const HistoryQuery& query) const
{
    std::vector<SavedTest> newest = Newest(test, query, 1);
    if (newest.empty())
        return std::nullopt;
    return std::move(newest.front());
}

std::vector<SavedTest> HistoryStore::Newest(const std::string& test, const HistoryQuery& query, int count,
                                            bool ratesOnly) const
{
    std::vector<SavedTest> found;
    for (const FoundMeasurement& measurement : Find(test, query, count))
        found.push_back(LoadTest(measurement, test, query, ratesOnly));
    return found;
}

namespace {

// Leaves out of saved the sides that drew through other libraries then than
// now, with every ratio they are in.
void LeaveOutSidesOfOtherLibraries(SavedTest& saved, const SideLibraries& then, const SideLibraries& now)
{
    const auto other = [&](const std::string& side) {
        const auto before = then.find(side);
        const auto after = now.find(side);
        return before != then.end() && after != now.end() && before->second != after->second;
    };
    saved.ratios.erase(std::remove_if(saved.ratios.begin(), saved.ratios.end(),
                                      [&](const SavedRatio& r) { return other(r.side) || other(r.baseline); }),
                       saved.ratios.end());
    saved.rates.erase(std::remove_if(saved.rates.begin(), saved.rates.end(),
                                     [&](const auto& rates) { return other(rates.first); }),
                      saved.rates.end());
    for (auto rate = saved.rateIntervals.begin(); rate != saved.rateIntervals.end();)
        rate = other(rate->first) ? saved.rateIntervals.erase(rate) : std::next(rate);
    for (const auto& [side, libraries] : now)
        if (other(side))
            saved.otherLibraries.push_back(side);
}

}  // namespace

SavedTest HistoryStore::LoadTest(const FoundMeasurement& found, const std::string& test, const HistoryQuery& query,
                                 bool ratesOnly) const
{
    SavedTest saved;
    saved.measurementId = found.id;
    saved.started = found.started;
    saved.label = found.label;
    for (const TrialTime& trial : TrialTimes(found.id, test)) {
        const double rate = trial.seconds > 0 ? trial.framesShown / trial.seconds : 0;
        auto side = std::find_if(saved.rates.begin(), saved.rates.end(),
                                 [&](const auto& entry) { return entry.first == trial.side; });
        if (side == saved.rates.end())
            side = saved.rates.insert(saved.rates.end(), {trial.side, {}});
        side->second.push_back(rate);
    }
    if (!ratesOnly) {
        saved.ratios = Ratios(found.id, test);
        // The machine's speed then and each side's rate with its interval,
        // from the test's summary in the document (results from before the
        // blit probe, or before the sides' intervals, have none).
        const std::optional<std::string> summary = SummaryOfTest(found.id, test);
        ReadTestSummary(summary ? nlohmann::ordered_json::parse(*summary, nullptr, false) : nlohmann::ordered_json(),
                        saved);
    }
    LeaveOutSidesOfOtherLibraries(saved, SideLibrariesOfRecord(found.libraries), query.sideLibraries);
    return saved;
}

bool HistoryStore::Save(const std::string& document, const std::optional<std::string>& label, std::string& error)
{
    StoredRows rows;
    try {
        rows = RowsOfDocument(document, label);
    } catch (const nlohmann::json::exception& e) {
        error = "cannot save to " + name() + ": the results are not whole (" + e.what() + ")";
        return false;
    }
    bool added = false;
    return Insert(rows, added, error);
}

std::vector<SavedMeasurement> HistoryStore::MeasurementsOfRows(const std::vector<MeasurementRatioRow>& rows)
{
    std::vector<SavedMeasurement> measurements;
    for (const MeasurementRatioRow& row : rows) {
        if (measurements.empty() || measurements.back().id != row.id) {
            SavedMeasurement& m = measurements.emplace_back();
            m.id = row.id;
            m.started = row.started;
            m.programVersion = row.programVersion;
            m.machineKey = row.machineKey;
            m.kind = row.kind;
            m.label = row.label;
            m.seconds = row.seconds;
            m.sprites = row.sprites;
            m.sideLibraries = SideLibrariesOfRecord(row.libraries);
        }
        if (!row.ratio)
            continue;
        measurements.back().ratios.push_back(*row.ratio);
        measurements.back().runs = row.runs;
    }
    return measurements;
}

bool CopyHistory(const HistoryStore& from, HistoryStore& to, CopyCount& count, std::string& error)
{
    for (const std::string& id : from.MeasurementIds()) {
        const std::optional<StoredRows> rows = from.Rows(id);
        if (!rows)
            continue;
        bool added = false;
        try {
            if (!to.Insert(RowsAsKept(*rows), added, error))
                return false;
        } catch (const nlohmann::json::exception& e) {
            error = "cannot copy measurement " + id + " from " + from.name() + ": its document is not whole (" +
                    e.what() + ")";
            return false;
        }
        ++(added ? count.added : count.alreadyThere);
    }
    return true;
}
