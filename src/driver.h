#pragma once

// The benchmark driver: the fixed sequence of tests, the report, and the
// whole program's course from the options to the exit status.

#include "bench/frame.h"
#include "options.h"

#include <iosfwd>
#include <string>
#include <vector>

struct TestRow {
    const char* name;  // as the command line takes it
    const char* heading;
    TestFunction sdl;
    TestFunction sfml;
    bool spriteTest;  // draws the sprite field, whose size --sprites sets
};

// The tests in the order they run.
const std::vector<TestRow>& TestSequence();

// The test at an index into the sequence, as the options and results hold it.
const TestRow& TestAt(int index);

// "--> SFML is r% faster than SDL", r being the SFML count as a percentage
// of the SDL count, truncated toward zero. When SDL displayed no frame there
// is nothing to compare with, and the line says so.
std::string ComparisonLine(int sdlCount, int sfmlCount);

// The two count lines, the comparison line and an empty line, each flushed.
void WriteReport(std::ostream& out, int sdlCount, int sfmlCount);

// Discards input up to and including a newline, 10000 characters at most,
// or until the input ends.
void WaitForEnter(std::istream& in);

// The whole program once the options are read. --env prints the environment
// and ends. Otherwise the export paths are checked (status 2 when one cannot
// be used), the environment probed and its warnings given (not for the plain
// benchmark), and the schedule run, reported on standard output: with one
// run, each test's heading before it and its report after it; with more, the
// measurement report at the end. Then the exports are written, and the
// prompt is printed and, unless told not to, Enter awaited. Returns the exit
// status: 0; 1 when an export could not be written; 128 + the signal that
// stopped the program.
int RunBenchmark(const Options& options);
