/*
 * Asks the history two questions for each selected test, each with its own narrowed copy of the
 * caller's query.
 */
#include "driver/earlier.h"

#include "analyse/machine_spread.h"
#include "tables/tests.h"

EarlierInHistory ReadEarlier(const HistoryStore& history, const Options& options, const HistoryQuery& comparable)
{
    EarlierInHistory earlier;
    HistoryQuery ofChange = comparable;
    ofChange.baselineLabel = options.baselineLabel;
    HistoryQuery ofSpread = comparable;
    ofSpread.programVersion = BENCH_VERSION;
    ofSpread.exactLabel = options.label;
    for (const int test : options.tests) {
        // Found by position in options.tests, while runs is keyed by the test number.
        earlier.measurements.push_back(history.Earlier(TestAt(test).name, ofChange));
        earlier.runs[test] =
            EarlierRunsOfTest(options.sides, history.Newest(TestAt(test).name, ofSpread, kEarlierMeasurementsRead, true));
    }
    return earlier;
}
