#pragma once

// The results as one JSON object: "program", "settings" (with the "sides",
// each a "name" and the "key" its figures sit under, the first being the one
// the others are compared with), "environment"
// (with "warnings"), "tests" (each with every run, every frame's time, and a
// "summary"; in a sweep, every point with its runs, and per side the slope
// and the sprites held at 60 and 30 fps) and "interrupted"; measured to a
// precision goal, a "precision" object (the goal, the caps, the
// "stop_reason" and the wall time) and a "precision" entry in each test's
// summary (its "state" and "half_width_percent"). Each ratio with an
// interval has its "half_width", a fraction of its figure. Times are in
// milliseconds, to the microsecond.

#include "export/results.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

std::string JsonExport(const Results& results);

// The document as JSON text, indented by indent spaces (-1: on one line).
// Text from outside the program that is not UTF-8 (a library's path, which
// the command line cannot check) is written with U+FFFD for its stray
// bytes rather than lose the whole file.
std::string JsonText(const nlohmann::ordered_json& document, int indent = -1);

// The verdict's key in the JSON: "sfml-drew-more", "sdl-drew-more" (the
// side's key before "-drew-more"), "no-clear-difference", "no-interval" or
// "not-comparable".
std::string VerdictKey(const Comparison& comparison);

// A test's change since an earlier measurement, as each test's summary
// holds it under "change": "since", "label", "measurement_id",
// "noise_percent", and each ratio's, each side's and each CPU's whose speed
// moved.
nlohmann::ordered_json ChangeJson(const TestChange& change);
