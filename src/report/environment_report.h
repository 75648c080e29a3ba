#pragma once

// The environment as named fields, for --env and the exports.

#include "measure/environment.h"

#include <nlohmann/json.hpp>

#include <iosfwd>

// The probe as named fields in a fixed order, absent ones left out, numbers
// as numbers: {"sdl_version": "1.2.15", ..., "screen_width": 1280, ...}.
nlohmann::ordered_json EnvironmentJson(const Environment& environment);

// The same fields as "key: value" lines, for --env.
void WriteEnvironment(std::ostream& out, const Environment& environment);
