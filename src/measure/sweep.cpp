/*
 * Runs a one-test schedule for each sprite count of each sprite test, and moves its runs into the
 * sweep's points. An interruption returns the points finished so far, without the one under way.
 */
#include "measure/sweep.h"

#include "tables/tests.h"

Sweep RunSweep(const MeasurementPlan& plan, const Placement& placement, const ScheduleHooks& hooks,
               const std::function<void(const TestRow& test, int sprites)>& beforePoint,
               const std::function<bool(const SweepPoint&)>& pointEnds, const TrialRunner& trials)
{
    Sweep sweep;
    sweep.sides = plan.sides;
    for (const TestRow& test : plan.tests) {
        if (!test.spriteTest)
            continue;
        SweepRuns& results = sweep.tests.emplace_back();
        results.test = test;
        for (int sprites = kSweepFirstCount;; sprites *= 2) {
            // Everything but the test and the sprite count is carried over from the caller's plan.
            MeasurementPlan point = plan;
            point.tests = {test};
            point.sprites = sprites;
            if (beforePoint)
                beforePoint(test, sprites);
            Measurement measurement = RunSchedule(point, placement, hooks, trials);
            if (measurement.interrupted) {
                sweep.interrupted = true;
                return sweep;
            }
            SweepPoint& done = results.points.emplace_back();
            done.sprites = sprites;
            done.runs = std::move(measurement.tests.front().runs);
            // The loop has no bound of its own: only this answer or an interruption stops the
            // doubling.
            if (pointEnds(done))
                break;
        }
    }
    return sweep;
}
