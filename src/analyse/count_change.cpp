/*
 * Flags a change in either direction once it reaches the threshold: 200 to 202 is +1%.
 */
#include "analyse/count_change.h"

#include <cmath>

CountChange CountChangeBetween(const std::string& side, double before, double after, double noisePercent)
{
    CountChange change{side, before, after, (after / before - 1) * 100, false};
    change.changed = std::fabs(change.percent) >= noisePercent;
    return change;
}
