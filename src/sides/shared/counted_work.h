#pragma once

// A trial whose work is counted rather than timed (--count instructions):
// it draws one frame that is not counted, then a fixed number of frames
// between the two marks that Valgrind's callgrind counts between, and every
// input of each frame is fixed, so that the same frames are drawn on every
// count: frame k shows the scene as at k/60 s whatever the clock says, and
// the sprite field is scattered from one fixed seed.

#include "sides/shared/stop.h"
#include "sides/shared/trial.h"

// The most frames a counted trial draws.
constexpr int kMaxCountedFrames = 100000;

// The seed every sprite field of a counted trial is scattered from.
constexpr unsigned kCountedSeed = 20261219;

inline bool CountsWork(const Trial& trial)
{
    return trial.countedFrames > 0;
}

// The time frame k of a counted trial is drawn as: k/60 s, in SDL's whole
// ticks and in seconds.
unsigned long CountedFrameTicks(int frame);
float CountedFrameSeconds(int frame);

// Callgrind counts the work of every thread between these marks; outside
// Valgrind they do nothing. Where the benchmark counts the X server too, its
// count follows them.
void StartCountingWork();
void StopCountingWork();

// Ends a counted frame: callgrind writes its work to a file of its own (the
// X server's too), so that a frame carrying one-time work (a shader
// compiled lazily) can be told from the steady ones and left out.
void EndCountedFrame();

// The frames of every side's timed loop. drawFrame(k) draws and shows frame
// k (from 0) and returns false when the frame could not be drawn, which
// fails the test. A timed trial draws while withinBudget() holds; a counted
// one draws frame 0, then counts frames 1 to countedFrames, each apart. A stop request
// ends either after the frame under way.
template <typename WithinBudget, typename DrawFrame>
int RunFrames(const Trial& trial, WithinBudget&& withinBudget, DrawFrame&& drawFrame)
{
    int count = 0;
    if (!CountsWork(trial)) {
        while (!StopRequested() && withinBudget()) {
            if (!drawFrame(count))
                return kFailedTest;
            ++count;
        }
        return count;
    }
    // The first frame makes what a library makes only once it draws (a
    // rasteriser's compiled shaders, a glyph cache): set-up, not a frame.
    if (StopRequested())
        return 0;
    if (!drawFrame(0))
        return kFailedTest;
    StartCountingWork();
    bool drawn = true;
    while (drawn && !StopRequested() && count < trial.countedFrames)
        if ((drawn = drawFrame(count + 1))) {
            ++count;
            EndCountedFrame();
        }
    StopCountingWork();
    return drawn ? count : kFailedTest;
}

// Seeds the C library's generator as a sprite test does before scattering
// its field: from the calendar, or from the fixed seed under a count.
void SeedGeneratorForTrial(const Trial& trial);
