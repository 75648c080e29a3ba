#pragma once

// The SDL 1.2 side's window and timed frame: the 800 x 600 x 32 video mode in
// a window on the X display, cleared to black and flipped each frame.

#include "sides/shared/timed_loop.h"

#include <SDL.h>

// The budget as SDL's clock counts it: whole ticks, 5000 by default.
Uint32 BudgetMilliseconds(const Trial& trial);

// SDL_Init(SDL_INIT_VIDEO) and the 800 x 600 x 32 double-buffered video mode,
// in a window on the X display. Returns the screen, or null with SDL shut
// down again.
SDL_Surface* StartSDL();

// The frame being built, read back.
Picture CaptureFrameSDL(SDL_Surface* screen);

// Clears the screen to black, then runs the workload's drawing. Returns what
// the drawing returns.
template <typename DrawWorkload>
auto DrawFrameSDL(SDL_Surface* screen, DrawWorkload&& drawWorkload)
{
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    return drawWorkload();
}

// The time a frame is drawn as: SDL's whole ticks since the timer started.
using FrameClockSDL = TickClock<Uint32, SDL_GetTicks>;

// The timed loop of every SDL test (sides/shared/timed_loop.h): the screen
// cleared to black and flipped.
template <typename DrawWorkload>
int RunTimedLoopSDL(SDL_Surface* screen, const Trial& trial, DrawWorkload&& drawWorkload)
{
    return RunTimedLoop<FrameClockSDL>(
        trial, BudgetMilliseconds(trial), [&](auto&& workload) { return DrawFrameSDL(screen, workload); },
        [&] { return CaptureFrameSDL(screen); }, [&] { SDL_Flip(screen); }, drawWorkload);
}
