/*
 * Turns saved measurements into rows of logs: each side's rates, and for each side after the
 * first, its rates over the first side's. Rates are found by the side's key and logged run by run;
 * a measurement that yields no logs is left out of that row alone. The order of the saved
 * measurements carries through to each row.
 */
#include "analyse/machine_spread.h"

#include <cmath>

namespace {

const std::vector<double>* RatesOf(const SavedTest& test, const Side& side)
{
    for (const auto& [key, rates] : test.rates)
        if (key == side.key)
            return &rates;
    return nullptr;
}

// Logs of the rates, or of the ratios of two sides' rates, run by run;
// empty where a rate is missing or not positive.
std::vector<double> LogsOf(const std::vector<double>& rates, const std::vector<double>* baseline)
{
    std::vector<double> logs;
    if (baseline && baseline->size() != rates.size())
        return logs;
    for (size_t run = 0; run < rates.size(); ++run) {
        const double below = baseline ? (*baseline)[run] : 1;
        // The negated test turns away NaN as well, and one such run drops the whole measurement.
        if (!(rates[run] > 0 && below > 0))
            return {};
        logs.push_back(std::log(rates[run] / below));
    }
    return logs;
}

}  // namespace

EarlierRuns EarlierRunsOfTest(const std::vector<Side>& sides, const std::vector<SavedTest>& earlier)
{
    EarlierRuns runs;
    for (size_t position = 0; position < sides.size(); ++position) {
        EarlierLogs rateLogs, ratioLogs;
        for (const SavedTest& test : earlier) {
            const std::vector<double>* rates = RatesOf(test, sides[position]);
            if (!rates)
                continue;
            if (std::vector<double> logs = LogsOf(*rates, nullptr); !logs.empty())
                rateLogs.push_back(std::move(logs));
            const std::vector<double>* baseline = RatesOf(test, sides.front());
            if (position == 0 || !baseline)
                continue;
            if (std::vector<double> logs = LogsOf(*rates, baseline); !logs.empty())
                ratioLogs.push_back(std::move(logs));
        }
        runs.rates.push_back(std::move(rateLogs));
        // The first side has no ratios, so ratios[i] belongs to sides[i + 1]; rows left empty are
        // pushed too, which keeps these places aligned.
        if (position > 0)
            runs.ratios.push_back(std::move(ratioLogs));
    }
    return runs;
}
