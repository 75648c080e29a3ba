#pragma once

// The report of a count of work (--count instructions): per test, each
// side's instructions per frame and the share of the first side's work each
// other side does, then how the count was made and how long it took.

#include "analyse/count_change.h"
#include "analyse/count_figures.h"
#include "analyse/analysis.h"

#include <iosfwd>
#include <string>

// "559.24 million": instructions, to five significant digits, in millions
// (thousands below a million).
std::string InstructionsText(double instructions);

// Two counts compared: "Changes in work per frame from a.json (2026-12-19
// 16:01) to b.json (...)", then per test its heading and per side
// "      SDL  559.24 million -> 576.02 million instructions per frame,
// +3.00%: changed" (or "within noise (below 0.5%)").
std::vector<std::string> CountComparisonLines(const CountComparison& comparison);

// "1 frame", "5 frames".
std::string FramesText(int frames);

// "+2.90%": a change in counted work, to the hundredth of a per cent, where
// two counts of one build agree to a few hundredths.
std::string CountChangePercentText(double percent);

// Whether the counted processes ran without Mesa's shader cache.
bool ShaderCacheDisabled(const Count& count);

// "the X server's work is not counted", or how it was.
std::string XServerText(const Count& count);

// "; cycles estimated from callgrind's cache simulation as 1 per ...", or
// empty where the caches were not simulated.
std::string CyclesText(const Count& count);

// "84%", "<1%": a part's share of a side's work.
std::string ShareText(double share);

// "+14.903 million", "-2.1000 thousand".
std::string SignedInstructionsText(double change);

// "BlitNtoN (libSDL-1.2)", or a library's name alone.
std::string PartName(const std::string& function, const std::string& library);

// "+14.903 million (+3.00%)", or "(none before)" where the part did none.
std::string PartChangeAmountText(const PartChange& change);

// How many libraries the line under each side's count names, and how many
// functions and entry points --verbose adds.
constexpr size_t kReportedLibraries = 3;
constexpr size_t kReportedFunctions = 5;

// Each side's change as "      SDL  559.24 million -> 576.02 million
// instructions per frame, +3.00%: changed", the names padded alike; under a
// change, the libraries and functions whose work moved most.
std::vector<std::string> CountChangeLines(const std::vector<CountChange>& sides, double noisePercent);

// The report of the count: each side's work per frame, where it went (its
// largest libraries; with verbose its costliest functions and entry points
// too), each build's change against the first side of its library; with
// an earlier count of the same kind in the history (since: when it
// started), each test ends with each side's change since then.
struct CountChangesSince {
    std::string started;
    const CountComparison* comparison = nullptr;
    double noisePercent = kCountNoisePercent;  // what a change must reach, build against build too
};
// With timed, the measurement of the same tests in the same invocation,
// each comparison of work is followed by the same comparison in time.
void WriteCountReport(std::ostream& out, const Count& count, const std::vector<CountedTestFigures>& figures,
                      bool verbose, const CountChangesSince& changes = {}, const MeasurementSummary* timed = nullptr);
