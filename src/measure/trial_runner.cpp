/*
 * Binds the runner's two calls to RunTest and ReleaseSideCaches.
 */
#include "measure/trial_runner.h"

#include "tables/tests.h"

TrialRunner LibraryTrials()
{
    TrialRunner trials;
    trials.run = RunTest;
    trials.releaseCaches = ReleaseSideCaches;
    return trials;
}
