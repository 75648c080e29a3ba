#pragma once

// The raylib side's window and timed frame, as a raylib program is written
// today: an 800 x 600 window and its OpenGL context from InitWindow, with no
// configuration flags (raylib sets swap interval 0 unless asked for vertical
// sync) and no target frame rate, so that EndDrawing never waits.

#include "sides/shared/held.h"
#include "sides/shared/timed_loop.h"

#include <raylib.h>

// What a test draws in: raylib's one window of the process, when it opened.
struct WindowRaylib {
    bool ready = false;
    explicit operator bool() const { return ready; }
};

// The log taken from standard output (sides/raylib/log.h), then the window
// (untitled, which raylib shows as " ", placed by the window manager); not
// ready when raylib could not open it.
WindowRaylib OpenRaylib();
// Closes the window, and raylib with it.
void CloseRaylib(WindowRaylib& opened);

// Starts the frame's drawing, clears it to opaque black, then runs the
// workload's drawing, returning what it returns.
template <typename DrawWorkload>
auto DrawFrameRaylib(DrawWorkload&& drawWorkload)
{
    BeginDrawing();
    ClearBackground(BLACK);
    return drawWorkload();
}

// The frame being built, read back: raylib keeps what is drawn in its batch
// until the frame ends, so the batch is drawn first. An empty picture when
// raylib cannot read it.
Picture CaptureFrameRaylib();

// Ends the frame: raylib draws its batch, swaps the buffers and takes the
// pending events, as a raylib program's loop does.
void PresentRaylib();

// raylib's clock (GetTime, seconds since InitWindow) in whole milliseconds,
// as SDL's tick counter counts them.
unsigned long TicksRaylib();

// The time a frame is drawn as: whole milliseconds on raylib's clock since
// the timer started.
using FrameClockRaylib = TickClock<unsigned long, TicksRaylib>;

// The timed loop of every raylib test (sides/shared/timed_loop.h).
template <typename DrawWorkload>
int RunTimedLoopRaylib(const Trial& trial, DrawWorkload&& drawWorkload)
{
    return RunTimedLoop<FrameClockRaylib>(
        trial, BudgetTicks(trial.seconds), [&](auto&& workload) { return DrawFrameRaylib(workload); },
        CaptureFrameRaylib, PresentRaylib, drawWorkload);
}
