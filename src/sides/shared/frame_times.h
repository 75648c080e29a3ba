#pragma once

// When each frame of a timed loop was shown, on a monotonic clock with
// nanosecond resolution, kept apart from the budget's own clock.

#include <chrono>
#include <vector>

struct FrameTimes {
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;               // when the timer started
    std::vector<Clock::time_point> shown;  // after each present, in order
};

// Empties the record and reserves room for the frames a loop of this budget
// may show, so that recording allocates nothing in the common case.
void PrepareFrameTimes(FrameTimes& times, double budgetSeconds);

inline void StartFrameTimes(FrameTimes* times)
{
    if (times)
        times->start = FrameTimes::Clock::now();
}

inline void RecordFrameShown(FrameTimes* times)
{
    if (times)
        times->shown.push_back(FrameTimes::Clock::now());
}

// How long each frame took, in milliseconds: the first from the timer's
// start, every other from the frame before.
std::vector<double> FrameDurationsMs(const FrameTimes& times);

// From the timer's start to the last frame shown, in seconds.
double RecordedSeconds(const FrameTimes& times);
