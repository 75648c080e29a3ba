#pragma once

// The benchmark's tests, in the order they run: each joins a workload, its
// name and its heading; every side draws it with its own function.

#include "sides/shared/trial.h"
#include "sides/shared/workloads.h"
#include "tables/sides.h"

#include <vector>

struct TestRow {
    Workload workload;
    const char* name;  // as the command line takes it
    const char* heading;
    bool spriteTest;  // draws the sprite field, whose size --sprites sets
};

// The tests in the order they run.
const std::vector<TestRow>& TestSequence();

// The test at an index into the sequence, as the options and results hold it.
const TestRow& TestAt(int index);

// Runs one trial of the test on a side: through its library's function in
// this process, or in the side's runner (a library of its own process, or a
// build given by folder).
int RunTest(const TestRow& row, const Side& side, const Trial& trial);

// Lets go of what the sides keep from one trial to the next (SFML's fonts),
// once a test's trials are over.
void ReleaseSideCaches();
