#pragma once

// A count of work (--count instructions), alone or beside timed runs: made,
// judged against the history's newest comparable count, and reported.

#include "analyse/analysis.h"
#include "analyse/count_change.h"
#include "analyse/count_figures.h"
#include "driver/regression_gate.h"
#include "history/history_store.h"
#include "measure/count.h"
#include "measure/environment.h"
#include "report/progress.h"
#include "settings/options.h"

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// A change in counted work is within noise below --noise where given, and
// below the counts' own threshold, far below the times', where not.
double CountNoisePercent(const Options& options);

// The newest count in the history that this one compares with: of the same
// key (the CPU's features, the renderer, the libraries, the program), the
// same --sprites and frames, the X server counted or not alike, its
// one-time work left out as this one's is; none where the history holds
// none.
std::optional<nlohmann::ordered_json> EarlierCount(const HistoryStore& history, const Options& options,
                                                  const Environment& environment);

// A count made and judged against the history's newest comparable one.
struct CountedWork {
    Count count;
    std::vector<CountedTestFigures> figures;
    std::string document;  // as --json writes it and the history keeps it
    std::optional<CountComparison> changes;
};

// Counts every selected test on every side, a line per count as it ends
// with --verbose and a failed one always, and compares it with earlier.
CountedWork CountAndCompare(const Options& options, const CountTools& tools, const Environment& environment,
                            const std::string& started, const std::optional<nlohmann::ordered_json>& earlier,
                            ProgressOutput& progress);

// The count's report (with verbose, each side's costliest functions), each
// comparison of work beside the same comparison in time where timed runs
// came first.
void WriteCountedWork(std::ostream& report, const CountedWork& work, bool verbose, double noisePercent,
                      const MeasurementSummary* timed = nullptr);

// The count's changes for --fail-on-regression: each build against the
// earlier build of its library, and each side since the earlier count.
void GateCountedWork(RegressionGate& gate, const CountedWork& work, double noisePercent);
