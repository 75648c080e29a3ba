#pragma once

// raylib's log, taken from its standard output. Left to itself raylib
// writes every message to standard output, where a runner answers the
// benchmark, and exits the process at a fatal one, where a failed set-up
// must fail the test instead: a log callback stops both.

#include <string>

// Sets the callback that keeps the last warning, error or fatal message
// and drops the rest.
void KeepLogRaylib();

// The last message kept, "" before any.
std::string LastLogRaylib();
