/*
 * Reads a saved history, summarises its measurements together with its counts, and writes the
 * result as one page to the first export target. With no measurements in hand it refuses with 2; a
 * page that cannot be written gives 1, and a written one 0.
 */
#include "driver/commands.h"

#include "driver/counted_work.h"
#include "driver/session.h"
#include "export/history_page.h"
#include "history/history_series.h"
#include "history/open_store.h"

#include <iostream>

int ShowHistoryCommand(const Options& options, const std::vector<ExportTarget>& exports)
{
    std::string error;
    std::unique_ptr<HistoryStore> history = OpenHistoryStoreToRead(options.showHistoryPath, error);
    std::vector<SavedMeasurement> measurements;
    std::vector<std::string> counts;
    try {
        if (history) {
            measurements = history->Measurements();
            counts = history->CountDocuments();
        }
    } catch (const std::exception& e) {
        error = "cannot read the history at " + history->name() + ": " + e.what();
    }
    if (history && measurements.empty())
        error = history->name() + " holds no measurement";
    if (measurements.empty())
        return Refuse(exports, error);
    // The measurements are moved away here, so the test for none has to come before this.
    const std::string page =
        HistoryPage(SummariseHistory(std::move(measurements), options.noisePercent, counts,
                                     CountNoisePercent(options)),
                    history->name());
    // front() needs at least one export target, which the caller must have set up.
    return WriteExport(exports.front(), page, std::cout, std::cerr) ? 0 : 1;
}
