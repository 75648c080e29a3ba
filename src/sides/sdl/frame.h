#pragma once

// The SDL 1.2 side's window and timed frame: the 800 x 600 x 32 video mode in
// a window on the X display, cleared to black and flipped each frame.

#include "sides/shared/counted_work.h"
#include "sides/shared/trial.h"

#include <SDL.h>

#include <optional>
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

// The time a frame is drawn as: whole ticks since the timer started, read
// when the workload asks, or a counted frame's fixed time.
struct FrameClockSDL {
    Uint32 start = 0;
    std::optional<Uint32> fixed;
    Uint32 ElapsedTicks() const { return fixed ? *fixed : SDL_GetTicks() - start; }
};

// The timed loop of every SDL test. drawWorkload(clock) draws one frame's
// workload, given the frame's clock; a workload that returns bool ends the
// test as failed by returning false. A stop request ends the loop after the
// frame under way.
template <typename DrawWorkload>
int RunTimedLoopSDL(SDL_Surface* screen, const Trial& trial, DrawWorkload&& drawWorkload)
{
    const Uint32 budget = BudgetMilliseconds(trial);
    // The record starts first: were the thread held up between the two, the
    // frames recorded still span the whole budget.
    StartFrameTimes(trial.frameTimes);
    const Uint32 start = SDL_GetTicks();
    return RunFrames(
        trial, [&] { return SDL_GetTicks() < start + budget; },
        [&](int frame) {
            FrameClockSDL clock{start, std::nullopt};
            if (CountsWork(trial))
                clock.fixed = static_cast<Uint32>(CountedFrameTicks(frame));
            auto draw = [&] { return drawWorkload(clock); };
            if constexpr (std::is_same_v<decltype(draw()), bool>) {
                if (!DrawFrameSDL(screen, draw))
                    return false;
            } else {
                DrawFrameSDL(screen, draw);
            }
            ShowFrame(trial, [&] { return CaptureFrameSDL(screen); }, [&] { SDL_Flip(screen); });
            return true;
        });
}
