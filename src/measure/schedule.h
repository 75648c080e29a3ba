#pragma once

// The run schedule: warm-up runs, then the measured runs, each running the
// selected tests in the sequence's order, every side of each. The side that
// goes first turns from run to run, so that a slow drift of the machine
// favours none.

#include "measure/placement.h"
#include "measure/plan.h"
#include "measure/trial_runner.h"
#include "measure/trials.h"

#include <functional>

// Where a trial stands in the schedule.
struct TrialStep {
    bool warmup = false;
    int run = 0;       // from 1, counted separately for warm-up and measured runs
    int runCount = 0;  // of this kind
    TestRow test;
    Side side;
    int trialsDone = 0;  // before this one, over the whole schedule
    int trialCount = 0;
};

// What the caller hears as the schedule goes. Any of them may be empty.
struct ScheduleHooks {
    std::function<void(const TrialStep&)> beforeTrial;
    std::function<void(const TrialStep&, const TrialResult&)> afterTrial;
    std::function<void(const TestRow& test)> beforeMeasuredRun;
    std::function<void(const TestRow& test, const RunResult&)> afterMeasuredRun;
    // Before each measured run after the first, from what is measured so
    // far: whether each test (by position) runs again. When none does, the
    // schedule ends. Without it every test runs the plan's runs.
    std::function<std::vector<bool>(const Measurement&)> testsForNextRun;
};

// Runs the schedule, each trial run by trials with its thread placed for
// its side. What the libraries write on the error stream during a trial is
// kept with it, not shown. A stop request drops the trial under way and
// ends it. Each run ends by releasing the sides' caches (SFML's fonts), so
// that every run starts as the program itself does.
Measurement RunSchedule(const MeasurementPlan& plan, const Placement& placement, const ScheduleHooks& hooks,
                        const TrialRunner& trials);
