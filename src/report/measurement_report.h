#pragma once

// The report after repeated runs: per test the heading, a count line per
// side and a comparison line per side after the first, in the single-run
// report's shape (so that a script reading that report still reads this
// one), each with the spread and the interval after it, then a verdict in
// plain words.

#include "analyse/analysis.h"
#include "analyse/change.h"
#include "measure/plan.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// "SDL  displayed 189 frames (median of 5 runs, 176 to 201; frame 26.1 ms
// median, 31.0 ms p99)"
std::string CountLine(const Side& side, const std::vector<Side>& sides, int runs, const SideSummary& summary);

// "SFML draws 20% of SDL's frame rate (95% confidence 18% to 22%): SDL is
// 5.0 times as fast": what the ratio's figure is, read on its own, and, when
// the interval leaves out 100%, which side is the faster by how much. (The
// plain report keeps its own wording.)
std::string RateShareText(const Comparison& comparison, const RatioSummary& ratio);

// "--> " and the share of the trials' rates, its figure the centre of its
// interval.
std::string RatioLine(const Comparison& comparison);

// The verdict indented under the comparison line.
std::string VerdictLine(const Comparison& comparison);

// "    start-up: SDL 33.0 ms, SFML 251 ms (median per trial)"
std::string StartupLine(const std::vector<Side>& sides, const TestSummary& test);

// "    after start-up: SFML draws 185% of SDL's frame rate (95% confidence
// 170% to 200%): SFML is 1.85 times as fast": the rates once each trial's
// start-up frames are left out.
std::string SteadyLine(const Comparison& comparison);

// "goal +-5%"
std::string GoalText(const PrecisionGoal& goal);

// "+-4.2%", or "no interval" while a ratio of the test has none.
std::string HalfWidthOrNoneText(const TestPrecision& test);

// "met", or what kept the test from the goal: "not met in 200 runs", ...
std::string PrecisionStateText(const PrecisionSummary& precision, TestPrecisionState state);

// "    precision: +-4.2% (goal +-5%: met)", or what kept it from the goal.
std::string PrecisionLine(const PrecisionSummary& precision, const TestPrecision& test);

// "Precision goal +-5% (each test stops within +-4.5%): every test met it,
// in 4 min 10 s." or how many did and what stopped the rest.
std::string PrecisionHeadline(const PrecisionSummary& precision);

// Each test's short name with its change, if any, for MachineSpeedLine.
std::vector<std::pair<std::string, const TestChange*>> NamedChanges(
    const MeasurementSummary& measurement, const std::vector<std::optional<TestChange>>& changes);

// "Intervals from this measurement alone: the history holds 2 earlier
// measurements of this kind on this machine, as long as this one; from 5 on
// they are drawn from the machine's spread (3 more)."
std::string HistoryShortLine(const MeasurementSummary::HistoryShort& history);

// The report of a measurement; changes, by position in the tests, the
// change of each since an earlier measurement where the history holds one.
void WriteMeasurementReport(std::ostream& out, const MeasurementSummary& measurement,
                            const MeasurementSettings& settings,
                            const std::vector<std::optional<TestChange>>& changes = {});
