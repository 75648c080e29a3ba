#pragma once

// The SDL 1.2 side's window and timed frame: the 800 x 600 x 32 video mode in
// a window on the X display, cleared to black and flipped each frame.

#include "sides/shared/stop.h"
#include "sides/shared/trial.h"

#include <SDL.h>

#include <type_traits>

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

// The timed loop of every SDL test. drawWorkload(start) draws one frame's
// workload, given the tick count at which the timer started; a workload that
// returns bool ends the test as failed by returning false. A stop request
// ends the loop after the frame under way.
template <typename DrawWorkload>
int RunTimedLoopSDL(SDL_Surface* screen, const Trial& trial, DrawWorkload&& drawWorkload)
{
    const Uint32 budget = BudgetMilliseconds(trial);
    // The record starts first: were the thread held up between the two, the
    // frames recorded still span the whole budget.
    StartFrameTimes(trial.frameTimes);
    const Uint32 start = SDL_GetTicks();
    int count = 0;
    while (!StopRequested() && SDL_GetTicks() < start + budget) {
        auto draw = [&] { return drawWorkload(start); };
        if constexpr (std::is_same_v<decltype(draw()), bool>) {
            if (!DrawFrameSDL(screen, draw))
                return kFailedTest;
        } else {
            DrawFrameSDL(screen, draw);
        }
        ShowFrame(trial, [&] { return CaptureFrameSDL(screen); }, [&] { SDL_Flip(screen); });
        ++count;
    }
    return count;
}
