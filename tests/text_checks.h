#pragma once

// What to look for in a frame of the text tests.

#include "support.h"

// The 20 lines start 30 pixels apart at the same offset below y = 30 i, and
// every inked pixel is teal.
void ExpectTwentyTealLines(const Frame& frame);
