#pragma once

// The environment as named fields, for --env and the exports.

#include "measure/environment.h"

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

// The probe as named fields in a fixed order, absent ones left out, numbers
// as numbers: {"sdl_version": "1.2.15", ..., "screen_width": 1280, ...}.
nlohmann::ordered_json EnvironmentJson(const Environment& environment);

// The fields of EnvironmentJson as a reader sees them, name and text, in
// order: "yes" and "no" for booleans, and one row per library of each side,
// "library sdl libSDL-1.2.so.0" with "FILE (VERSION)".
std::vector<std::pair<std::string, std::string>> EnvironmentRows(const nlohmann::ordered_json& fields);

// The same rows as "key: value" lines, for --env.
void WriteEnvironment(std::ostream& out, const Environment& environment);
