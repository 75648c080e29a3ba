#pragma once

// The sprite-count sweep: each selected sprite test at 250, 500, 1000, ...
// sprites, doubling, each count a schedule of its own, until the count
// reaches 256,000 or the caller's rule on the point just measured ends it.

#include "measure/schedule.h"

#include <functional>

constexpr int kSweepFirstCount = 250;
constexpr int kSweepLastCount = 256000;

// hooks are those of the schedule of each point; beforePoint(test, sprites)
// comes before it, and pointEnds(point) after it says whether that test's
// sweep stops there (it must, by the last count). trials runs each trial.
Sweep RunSweep(const MeasurementPlan& plan, const Placement& placement, const ScheduleHooks& hooks,
               const std::function<void(const TestRow& test, int sprites)>& beforePoint,
               const std::function<bool(const SweepPoint&)>& pointEnds, const TrialRunner& trials);
