/*
 * Turns a finished comparison of two measurements into JSON text that ends in a newline. Nothing
 * is computed here: the change of a test comes from ChangeJson, and the rest is copied from the
 * comparison.
 */
#include "export/comparison.h"

#include "export/json.h"

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {

ordered_json MeasurementJson(const MeasurementComparison::Measurement& measurement)
{
    // nlohmann::json reads a braced list of pairs that each start with a string as an object, so
    // this gives three keys and not an array.
    return {{"path", measurement.path}, {"measurement_id", measurement.id}, {"started", measurement.started}};
}

}  // namespace

std::string ComparisonJson(const MeasurementComparison& comparison)
{
    // Starting from array() makes a comparison without common tests come out as [] and not as
    // null.
    ordered_json tests = ordered_json::array();
    for (const MeasurementComparison::Test& test : comparison.tests)
        tests.push_back({{"name", test.name}, {"heading", test.heading}, {"change", ChangeJson(test.change)}});
    const ordered_json document = {{"program", {{"name", "sdl-sfml-bench"}, {"version", BENCH_VERSION}}},
                                   {"baseline", MeasurementJson(comparison.before)},
                                   {"contender", MeasurementJson(comparison.after)},
                                   {"noise_percent", comparison.noisePercent},
                                   {"warnings", comparison.warnings},
                                   {"tests", std::move(tests)},
                                   {"only_in_baseline", comparison.onlyBefore},
                                   {"only_in_contender", comparison.onlyAfter}};
    return JsonText(document, 2) + "\n";
}
