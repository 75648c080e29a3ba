/*
 * Writes a single run's result as text: the frame counts, the comparisons with the first side,
 * then any change since an earlier measurement. RatioText words a comparison, ComparisonLine puts
 * the arrow before it, and WritePlainReport puts the lines in order.
 */
#include "report/plain_report.h"

#include "report/change_report.h"
#include "report/wording.h"

#include <ostream>

std::string RatioText(const Comparison& comparison, const std::optional<long long>& percent)
{
    const std::string side = comparison.side.name;
    const std::string baseline = comparison.baseline.name;
    if (!percent)
        return side + " cannot be compared: " + baseline + " displayed no frame";
    return side + " is " + std::to_string(*percent) + "% faster than " + baseline;
}

std::string ComparisonLine(const Comparison& comparison)
{
    return "--> " + RatioText(comparison, comparison.countPercent);
}

void WritePlainReport(std::ostream& out, const std::vector<Side>& sides, const TestSummary& test,
                      const TestChange* change)
{
    // There must be at least one run summary, since back() on an empty vector is undefined. The
    // run's trials are indexed as the sides are, so both need the same order.
    const RunSummary& run = test.runSummaries.back();
    for (size_t side = 0; side < sides.size(); ++side)
        out << DisplayedLabel(sides[side], sides) << run.trials[side].frames << " frames" << std::endl;
    for (const Comparison& comparison : test.comparisons)
        out << ComparisonLine(comparison) << std::endl;
    if (change)
        for (const std::string& line : ChangeLines(*change))
            out << line << std::endl;
    out << std::endl;
}
