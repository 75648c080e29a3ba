#pragma once

// The benchmark's tests, in the order they run: each joins a workload, its
// name and its heading; every side draws it with its own function.

#include "sides/shared/trial.h"
#include "sides/shared/workloads.h"
#include "tables/sides.h"

#include <vector>

// A test is a value, as a side is: the options, the plan, the results and
// the exports carry it whole.
struct TestRow {
    Workload workload = kSprites;
    const char* name = "";  // as the command line takes it
    const char* heading = "";
    bool spriteTest = false;  // draws the sprite field, whose size --sprites sets
};

// Two tests are one where their names are: the history knows a test by its
// name.
bool operator==(const TestRow& a, const TestRow& b);
bool operator!=(const TestRow& a, const TestRow& b);

// The tests in the order they run.
const std::vector<TestRow>& TestSequence();

// The test of a workload, for tests that make results by hand.
const TestRow& TestOf(Workload workload);

// Runs one trial of the test on a side: through its library's function in
// this process, or in the side's runner (a library of its own process, or a
// build given by folder).
int RunTest(const TestRow& row, const Side& side, const Trial& trial);

// Lets go of what the sides keep from one trial to the next (SFML's fonts),
// once a test's trials are over.
void ReleaseSideCaches();
