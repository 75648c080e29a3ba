#pragma once

// The results as one JSON object: "program", "settings", "environment"
// (with "warnings"), "tests" (each with every run, every frame's time, and a
// "summary"; in a sweep, every point with its runs, and per side the slope
// and the sprites held at 60 and 30 fps) and "interrupted". Times are in
// milliseconds, to the microsecond.

#include "export/results.h"
#include "statistics.h"

#include <string>

std::string JsonExport(const Results& results);

// The verdict's key in the JSON: "sfml-drew-more", "sdl-drew-more",
// "no-clear-difference", "no-interval" or "not-comparable".
const char* VerdictKey(Verdict verdict);
