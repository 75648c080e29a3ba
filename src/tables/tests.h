#pragma once

// The benchmark's tests, in the order they run: each joins a name, a heading
// and one test function per side.

#include "sides/shared/trial.h"
#include "tables/sides.h"

#include <array>
#include <vector>

struct TestRow {
    const char* name;  // as the command line takes it
    const char* heading;
    std::array<TestFunction, kLibraryCount> functions;  // by library
    bool spriteTest;  // draws the sprite field, whose size --sprites sets
};

// The tests in the order they run.
const std::vector<TestRow>& TestSequence();

// The test at an index into the sequence, as the options and results hold it.
const TestRow& TestAt(int index);

// The test's function on one of the four libraries as the linker finds them.
TestFunction FunctionOf(const TestRow& row, Side library);

// Runs one trial of the test on a side: through its function, or in the
// side's runner where it is a build given by folder.
int RunTest(const TestRow& row, Side side, const Trial& trial);

// Lets go of what a side keeps from one trial to the next (SFML's fonts),
// once a test's trials are over.
void ReleaseSideCaches();
