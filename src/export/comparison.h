#pragma once

// Two results files compared, as one JSON object: "program", the
// "baseline" and the "contender" (each its "path", "measurement_id" and
// "started"), "noise_percent", "warnings", "tests" (each its "name",
// "heading" and "change", as a saved measurement's summary holds it), and
// the names of the tests "only_in_baseline" and "only_in_contender".

#include "analyse/change.h"

#include <string>

std::string ComparisonJson(const MeasurementComparison& comparison);
