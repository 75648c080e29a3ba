#pragma once

// Everything an export holds: the settings, the environment with the
// warnings given, and what the schedule measured.

#include "environment.h"
#include "options.h"
#include "schedule.h"
#include "sweep.h"

#include <string>
#include <vector>

struct Results {
    const Options& options;
    const Environment& environment;
    const std::vector<std::string>& warnings;
    const Measurement& measurement;
    const Sweep* sweep = nullptr;  // the sweep's points, in place of the measurement's runs
    std::string started;           // when the measurement began, ISO 8601 in UTC
};

// Now, as "2026-12-16T05:10:00Z".
std::string UtcTimestamp();
