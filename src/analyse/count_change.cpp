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
    // A count written before counts held where their work went says nothing
    // of it: every part would read as new.
    if (change.changed && !workBefore.libraries.empty() && !workAfter.libraries.empty())
        change.moved = WorkMovedBetween(workBefore, workAfter);
    return change;
}
