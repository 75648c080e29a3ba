#pragma once

// The whole program's course, from the options to the exit status: measure,
// analyse once, render.

#include "settings/options.h"

#include <iosfwd>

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
int RunBenchmark(Options options);
