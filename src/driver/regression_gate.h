#pragma once

// --fail-on-regression: the exit status a CI job fails on, from the changes
// the report already gives. Work per frame is bad when it rises; a timed
// ratio (a side's frame rate against the first side's) when it falls, and
// only where the change is clear (its interval leaves out 0). Either counts
// from --noise on; anything smaller, or unclear, passes.

#include "analyse/change.h"
#include "analyse/count_change.h"
#include "analyse/count_figures.h"
#include "export/files.h"
#include "measure/count.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// Apart from every other status the program exits with (see --help), so
// that a CI job tells a regression from a run that went wrong.
constexpr int kRegressionStatus = 4;

// What the gate saw: whether anything was compared at all, and each change
// that moved past the noise the bad way, as the line that names it.
struct RegressionGate {
    bool compared = false;
    std::vector<std::string> regressions;
    // Why nothing was compared where the two are there but their work is
    // not alike, in place of the caller's reason.
    std::optional<std::string> unlike;
    // Each side a count holds that the one before it did not, as the line
    // that names it: a gate that passes says what it could not judge.
    std::vector<std::string> uncompared;
};

// Each side of a test whose work per frame rose past the noise; against:
// what it is compared with, "since 2026-12-19 16:00" or "from a.json".
void GateCountChanges(RegressionGate& gate, const std::string& heading, const std::vector<CountChange>& sides,
                      double noisePercent, const std::string& against);

// Every test of two counts compared; none where the settings their work
// depends on differ, as the history never compares such counts.
void GateCountComparison(RegressionGate& gate, const CountComparison& comparison, const std::string& against);

// Each build whose work per frame rose past the noise against the earlier
// build of its library in the same count.
void GateBuilds(RegressionGate& gate, const Count& count, const std::vector<CountedTestFigures>& figures,
                double noisePercent);

// Each ratio of a test that fell clearly and past the noise.
void GateTestChange(RegressionGate& gate, const std::string& heading, const TestChange& change,
                    const std::string& against);

// The gate's verdict, a line and under a failure one per regression, and
// the status the program exits with: kRegressionStatus, or 0 where nothing
// regressed; 1 either way where an export or the history could not be
// written (written false), as a run that went wrong, and the line says so.
// Where nothing could be compared it passes, saying why (nothingCompared):
// a CI job's first count has no earlier one, and should not fail for it.
int GateVerdict(std::ostream& out, const RegressionGate& gate, const std::string& nothingCompared, bool written);

// Where the verdict goes: after the report, or on the error stream where
// an export takes standard output in its place.
std::ostream& GateOutput(const std::vector<ExportTarget>& exports);
