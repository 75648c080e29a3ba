/*
 * Selects earlier measurements with enough runs to compare with one of the given length.
 */
#include "analyse/earlier_logs.h"

#include <algorithm>
#include <numeric>

// Averages only the first runs logs, so figures cover equal lengths. The pointers refer into
// earlier, which must outlive the result.
MeasurementsAsLong NewestAsLong(const EarlierLogs& earlier, int runs)
{
    MeasurementsAsLong found;
    for (const std::vector<double>& logs : earlier) {
        if (static_cast<int>(logs.size()) < runs)
            continue;
        found.logs.push_back(&logs);
        found.figures.push_back(std::accumulate(logs.begin(), logs.begin() + runs, 0.0) / runs);
        if (static_cast<int>(found.logs.size()) == kMostMeasurementsForSpread)
            break;
    }
    return found;
}

// With 3 long enough, 2 more are needed.
int MeasurementsShortOfSpread(const EarlierLogs& earlier, int runs)
{
    const auto asLong = std::count_if(earlier.begin(), earlier.end(), [runs](const std::vector<double>& logs) {
        return static_cast<int>(logs.size()) >= runs;
    });
    return std::max(0, kFewestMeasurementsForSpread - static_cast<int>(asLong));
}
