#pragma once

// Everything an export holds: the settings, the environment with the
// warnings given, and the analysed result of what was measured.

#include "analyse/analysis.h"
#include "analyse/change.h"
#include "analyse/count_figures.h"
#include "measure/environment.h"
#include "measure/plan.h"

#include <optional>
#include <string>
#include <vector>

struct Results {
    const MeasurementSettings& settings;
    const Environment& environment;
    const std::vector<std::string>& warnings;
    const Analysis& analysis;  // a sweep's points in place of the measurement's runs when it holds a sweep
    std::string started;       // when the measurement began, ISO 8601 in UTC
    std::string measurementId;  // the history's key for it, also in the JSON; empty: none given
    // By position in the tests: each one's change since an earlier
    // measurement, where the history holds one.
    std::vector<std::optional<TestChange>> changes;
    // The count of work made beside the runs (--count with --runs), and its
    // figures; null without one.
    const Count* count = nullptr;
    const std::vector<CountedTestFigures>* countFigures = nullptr;
    std::string countDocument = std::string();  // as the history keeps it: its id, settings and tests
};

// Now, as "2026-12-16T05:10:00Z".
std::string UtcTimestamp();
