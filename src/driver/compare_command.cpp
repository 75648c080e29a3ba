#include "driver/commands.h"

#include "driver/counted_work.h"
#include "driver/regression_gate.h"
#include "driver/session.h"
#include "export/comparison.h"
#include "export/count_json.h"
#include "history/results_document.h"
#include "report/change_report.h"
#include "report/count_report.h"

#include <iostream>

namespace {

// --fail-on-regression's view of each kind of comparison.
void GateComparison(RegressionGate& gate, const MeasurementComparison& comparison)
{
    for (const MeasurementComparison::Test& test : comparison.tests)
        GateTestChange(gate, test.name, test.change, "against " + comparison.before.path);
}

void GateComparison(RegressionGate& gate, const CountComparison& comparison)
{
    GateCountComparison(gate, comparison, "against " + comparison.beforePath);
}

// How both kinds of --compare end: refused in one line, status 2, where the
// comparison could not be made; otherwise its warnings, its lines (unless an
// export takes standard output), its exports, and with --fail-on-regression
// the gate's verdict.
template <typename Comparison, typename Lines, typename Json>
int FinishComparison(const Options& options, const std::vector<ExportTarget>& exports,
                     const std::optional<Comparison>& comparison, const std::string& error, Lines&& lines, Json&& json)
{
    if (!comparison)
        return Refuse(exports, error);
    for (const std::string& warning : comparison->warnings)
        std::cerr << "sdl-sfml-bench: warning: " << warning << std::endl;
    if (!ExportsToStandardOutput(exports))
        for (const std::string& line : lines(*comparison))
            std::cout << line << '\n';
    std::cout.flush();
    bool written = true;
    for (const ExportTarget& target : exports)
        written = WriteExport(target, json(*comparison), std::cout, std::cerr) && written;
    int gateStatus = 0;
    if (options.failOnRegression) {
        RegressionGate gate;
        GateComparison(gate, *comparison);
        if (!ExportsToStandardOutput(exports))
            std::cout << '\n';
        gateStatus = GateVerdict(GateOutput(exports), gate, "no side or ratio is in both files", written);
    }
    return written ? gateStatus : 1;
}

// The comparison compare() makes of the two files; none, with the reason in
// error, where they have no test in common or one lacks what a file of its
// kind (a results file, a count) holds.
template <typename Compare>
auto ComparisonOrNone(const Options& options, const char* kind, std::string& error, Compare&& compare)
    -> std::optional<decltype(compare())>
{
    try {
        auto comparison = compare();
        if (!comparison.tests.empty())
            return comparison;
        error = "the two files have no test in common";
    } catch (const nlohmann::json::exception&) {
        error = options.comparePaths.at(0) + " or " + options.comparePaths.at(1) + " lacks what " + kind +
                " of sdl-sfml-bench holds";
    }
    return std::nullopt;
}

// --compare of two counts of work.
int CompareCounts(const Options& options, const std::vector<ExportTarget>& exports, const nlohmann::ordered_json& before,
                  const nlohmann::ordered_json& after)
{
    const std::string& beforePath = options.comparePaths.at(0);
    const std::string& afterPath = options.comparePaths.at(1);
    std::string error;
    std::optional<CountComparison> comparison;
    if (!IsCountDocument(before) || !IsCountDocument(after))
        error = "--compare: " + (IsCountDocument(before) ? afterPath : beforePath) +
                " holds timed runs and the other a count of work: they do not compare";
    else
        comparison = ComparisonOrNone(options, "a count", error, [&] {
            return CompareCountDocuments(before, beforePath, after, afterPath, CountNoisePercent(options));
        });
    return FinishComparison(options, exports, comparison, error, CountComparisonLines, CountComparisonJson);
}

}  // namespace

int CompareCommand(const Options& options, const std::vector<ExportTarget>& exports)
{
    std::string error;
    const std::string& beforePath = options.comparePaths.at(0);
    const std::string& afterPath = options.comparePaths.at(1);
    std::optional<MeasurementComparison> comparison;
    if (const auto before = ReadResultsFile(beforePath, error)) {
        if (const auto after = ReadResultsFile(afterPath, error)) {
            if (IsCountDocument(*before) || IsCountDocument(*after))
                return CompareCounts(options, exports, *before, *after);
            comparison = ComparisonOrNone(options, "a results file", error, [&] {
                return CompareDocuments(*before, beforePath, *after, afterPath, options.noisePercent);
            });
        }
    }
    return FinishComparison(options, exports, comparison, error, ComparisonLines, ComparisonJson);
}
