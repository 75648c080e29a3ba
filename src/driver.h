#pragma once

// The benchmark driver: the fixed sequence of tests and the report.

#include "bench/frame.h"

#include <iosfwd>
#include <string>
#include <vector>

struct TestRow {
    const char* heading;
    TestFunction sdl;
    TestFunction sfml;
};

// The tests in the order they run.
const std::vector<TestRow>& TestSequence();

// "--> SFML is r% faster than SDL", r being the SFML count as a percentage
// of the SDL count, truncated toward zero. When SDL displayed no frame there
// is nothing to compare with, and the line says so.
std::string ComparisonLine(int sdlCount, int sfmlCount);

// The two count lines, the comparison line and an empty line, each flushed.
void WriteReport(std::ostream& out, int sdlCount, int sfmlCount);

// Runs the SDL test to completion, then the SFML one, then reports both on
// standard output.
void RunTest(TestFunction sdl, TestFunction sfml);

// Discards input up to and including a newline, 10000 characters at most,
// or until the input ends.
void WaitForEnter(std::istream& in);
