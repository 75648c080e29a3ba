#pragma once

// What runs a trial, passed to the schedule and the sweep rather than
// reached from them: the program gives the one that draws through each
// side's library, and a test gives one whose frames it chooses, so that
// the schedule's rules can be tried without a window.

#include "sides/shared/trial.h"
#include "tables/sides.h"
#include "tables/tests.h"

#include <functional>

struct TrialRunner {
    // One trial of the test on the side: the frames it showed, each one's
    // time recorded in trial.frameTimes.
    std::function<int(const TestRow& test, const Side& side, const Trial& trial)> run;
    // Lets go of what the sides keep from one trial to the next, once a
    // run's trials are over.
    std::function<void()> releaseCaches;
};

// The program's own: each side drawn by its library, in this process or in
// the side's runner.
TrialRunner LibraryTrials();
