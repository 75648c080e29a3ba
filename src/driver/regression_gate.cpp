/*
 * Turns changes that were worked out elsewhere into one verdict and exit status. The caller owns a
 * RegressionGate and passes it through the gating functions, which only add to it, so timed ratios
 * and counted work can share one gate. GateVerdict comes last, as it prints and judges just what
 * the gate holds by then.
 */
#include "driver/regression_gate.h"

#include "report/change_report.h"
#include "report/count_report.h"
#include "report/wording.h"
#include "tables/tests.h"

#include <iostream>

namespace {

std::string NoiseText(double noisePercent)
{
    return "past the noise (" + FormatGoalPercent(noisePercent) + "%)";
}

}  // namespace

void GateCountChanges(RegressionGate& gate, const std::string& heading, const std::vector<CountChange>& sides,
                      double noisePercent, const std::string& against)
{
    for (const CountChange& side : sides) {
        // Set before the change is judged, so that a side within the noise still counts as
        // compared and the pass isn't reported as having nothing to compare with.
        gate.compared = true;
        // The changed flag already holds the decision on noise; noisePercent here only goes into
        // the text, so it must be the threshold the change was judged by.
        if (side.changed && side.percent > 0)
            gate.regressions.push_back(heading + ", " + side.side + ": " + InstructionsText(side.before) + " -> " +
                                       InstructionsText(side.after) + " instructions per frame, " +
                                       CountChangePercentText(side.percent) + " " + against + ", " +
                                       NoiseText(noisePercent));
    }
}

void GateCountComparison(RegressionGate& gate, const CountComparison& comparison, const std::string& against)
{
    // Leaves compared as it was: the reason is printed only if nothing else fed to this gate was
    // compared.
    if (!comparison.unlikeSettings.empty()) {
        gate.unlike = "the settings differ in " + comparison.unlikeSettings + ": the work is not alike";
        return;
    }
    for (const CountComparison::Test& test : comparison.tests) {
        GateCountChanges(gate, test.name, test.sides, comparison.noisePercent, against);
        for (const std::string& side : test.newSides)
            gate.uncompared.push_back(test.name + ", " + side + ": nothing to compare with (not in the earlier count)");
    }
}

void GateBuilds(RegressionGate& gate, const Count& count, const std::vector<CountedTestFigures>& figures,
                double noisePercent)
{
    for (const CountedTestFigures& test : figures)
        for (const BuildAgainstBuild& build : test.builds) {
            // A copy, since the figures are const and the line must name the build by its side's
            // name. The indexes point into count.sides, so the figures must belong to this same
            // count.
            CountChange change = build.change;
            change.side = count.sides[build.side].name;
            GateCountChanges(gate, test.test.name, {change}, noisePercent,
                             "against " + count.sides[build.against].name);
        }
}

void GateTestChange(RegressionGate& gate, const std::string& heading, const TestChange& change,
                    const std::string& against)
{
    for (const RatioChange& ratio : change.ratios) {
        gate.compared = true;
        // The sign is the reverse of the counts': a clear change of -10 percent is listed, one of
        // +10 is not.
        if (ratio.change.verdict == ChangeVerdict::kChanged && ratio.change.percent < 0)
            gate.regressions.push_back(heading + ", " + ratio.side.name + "'s frame rate against " +
                                       ratio.baseline.name + "'s: " + std::to_string(ratio.before) + "% -> " +
                                       std::to_string(ratio.after) + "%, " + ChangePercentText(ratio.change.percent) +
                                       " " + against + ", a clear change " + NoiseText(change.noisePercent));
    }
}

namespace {

// The verdict's line and those under it, the status aside.
void WriteVerdict(std::ostream& out, const RegressionGate& gate, const std::string& nothingCompared, bool written)
{
    if (!gate.compared)
        out << "Regression gate: passed: nothing to compare with (" << gate.unlike.value_or(nothingCompared) << ")"
            << std::endl;
    else if (gate.regressions.empty())
        out << "Regression gate: passed: nothing moved past the noise in the bad direction" << std::endl;
    else if (written)
        out << "Regression gate: failed (exit status " << kRegressionStatus << "):" << std::endl;
    else
        out << "Regression gate: failed (exit status 1, as an output could not be written):" << std::endl;
    for (const std::string& regression : gate.regressions)
        out << "  " << regression << std::endl;
    // Printed after a pass as well as a failure, since these sides never set compared or change
    // the status.
    for (const std::string& side : gate.uncompared)
        out << "  " << side << std::endl;
}

}  // namespace

int GateVerdict(std::ostream& out, const RegressionGate& gate, const std::string& nothingCompared, bool written)
{
    WriteVerdict(out, gate, nothingCompared, written);
    // Comes before the regressions: with two of them and a failed write the status is 1, not
    // kRegressionStatus.
    if (!written)
        return 1;
    return gate.compared && !gate.regressions.empty() ? kRegressionStatus : 0;
}

std::ostream& GateOutput(const std::vector<ExportTarget>& exports)
{
    return ExportsToStandardOutput(exports) ? std::cerr : std::cout;
}
