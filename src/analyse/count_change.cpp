#include "analyse/count_change.h"

#include <cmath>

CountChange CountChangeBetween(const std::string& side, double before, double after, double noisePercent)
{
    CountChange change;
    change.side = side;
    change.before = before;
    change.after = after;
    change.percent = (after / before - 1) * 100;
    change.changed = std::fabs(change.percent) >= noisePercent;
    return change;
}

CountChange CountChangeBetween(const std::string& side, double before, double after, double noisePercent,
                               const WorkFigures& workBefore, const WorkFigures& workAfter)
{
    CountChange change = CountChangeBetween(side, before, after, noisePercent);
    if (change.changed)
        change.moved = WorkMovedBetween(workBefore, workAfter);
    return change;
}
