#pragma once

// The lines that end a test of the report when the history holds an earlier
// comparable measurement: each ratio's change, then each side's rate's.

#include "analyse/change.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// "+9%", "-14%", "+1.3%": a change in percent, whole from 3% in size on,
// where a tenth no longer matters beside a noise threshold of a few percent.
std::string ChangePercentText(double percent);

// "    since 2026-12-15 10:01 (nightly): 124% -> 135%, +9% (95% confidence +3%
// to +15%): changed", with ", SDL2/SDL" after the label when the test has
// more than one ratio; then per side "      SDL 35.2 -> 30.1 fps, -14% (95%
// confidence -20% to -8%): changed". A change smaller than the noise
// threshold reads "within noise (below 2%)"; one without interval, from a
// single run, "no verdict from one run". Whether the machine ran at
// another speed is said once for the whole report (MachineSpeedLine).
std::vector<std::string> ChangeLines(const TestChange& change);

// Once in a report, where the machine ran at another speed than at the
// measurements its changes are taken against: "The machine ran at another
// speed than at the earlier measurements in sprites, alpha-sprites: CPU 0's
// time to blend a window changed by +36% to +43%, CPU 1's by -11%; the SDL
// side's frames follow it, so a change there may be the machine's." changes
// holds each test's short name and its change, if any.
std::optional<std::string> MachineSpeedLine(const std::vector<std::pair<std::string, const TestChange*>>& changes);

// Two results files compared: "Changes from a.json (2026-12-15 10:01) to
// b.json (2026-12-16 09:30)", then per test both hold its heading and its
// change lines as above, the machine's speed once, and last the tests only
// one holds.
std::vector<std::string> ComparisonLines(const MeasurementComparison& comparison);
