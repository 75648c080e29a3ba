#include "driver/earlier.h"

#include "analyse/machine_spread.h"
#include "tables/tests.h"

EarlierInHistory ReadEarlier(const HistoryStore& history, const Options& options, const HistoryQuery& comparable)
{
    EarlierInHistory earlier;
    HistoryQuery ofChange = comparable;
    ofChange.baselineLabel = options.baselineLabel;
    // A build given by folder is compared with its own build's newest
    // measurement, past those of other builds; until it has one, the
    // libraries beside it with the newest of any.
    HistoryQuery ofBuilds = ofChange;
    for (const Side& side : options.sides)
        if (!side.folder.empty())
            ofBuilds.holding.push_back(side.key);
    HistoryQuery ofSpread = comparable;
    ofSpread.programVersion = BENCH_VERSION;
    ofSpread.exactLabel = options.label;
    for (const TestRow& test : options.tests) {
        std::optional<SavedTest> since = history.Earlier(test.name, ofBuilds);
        if (!since && !ofBuilds.holding.empty())
            since = history.Earlier(test.name, ofChange);
        earlier.measurements.push_back(std::move(since));
        earlier.runs[test.name] =
            EarlierRunsOfTest(options.sides, history.Newest(test.name, ofSpread, kEarlierMeasurementsRead, true));
    }
    return earlier;
}

std::optional<std::string> BaselineNotInHistory(const HistoryStore& history, const Options& options)
{
    if (!options.baselineLabel || history.HoldsLabel(*options.baselineLabel))
        return std::nullopt;
    return "--baseline: no measurement labelled \"" + *options.baselineLabel + "\" in the history at " +
           history.name();
}
