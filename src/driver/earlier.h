#pragma once

// What a measurement reads of its history before it starts: each selected
// test's earlier measurement, that its change is taken against, and the
// earlier runs that the machine's spread is drawn from.

#include "analyse/test_summary.h"
#include "history/history_store.h"
#include "settings/options.h"

#include <optional>
#include <vector>

struct EarlierInHistory {
    // Per selected test, the newest comparable measurement (or the newest of
    // --baseline's label).
    std::vector<std::optional<SavedTest>> measurements;
    // Per selected test, the runs of the newest measurements of runs that
    // this version of the program made with this measurement's label.
    EarlierRunsByTest runs;
};

// Reads them with the query of what makes a measurement comparable: the
// machine and the settings. Throws what the store throws where it cannot
// be read.
EarlierInHistory ReadEarlier(const HistoryStore& history, const Options& options, const HistoryQuery& comparable);

// Why --baseline cannot be compared with: its label is on no measurement
// of the history, a typo most likely, that would otherwise leave every
// test with nothing to compare with and the gate passing; none where it
// is there or not given.
std::optional<std::string> BaselineNotInHistory(const HistoryStore& history, const Options& options);
