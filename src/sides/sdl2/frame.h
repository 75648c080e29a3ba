#pragma once

// The SDL2 side's window and timed frame: SDL2's own renderer (OpenGL, or
// the software renderer when SDL_RENDER_DRIVER says so) drawing into an
// 800 x 600 window without vertical sync. Built into a program of its own:
// SDL 1.2 and SDL2 export the same names and cannot share a process.

#include "sides/shared/counted_work.h"

#include <SDL.h>

#include <optional>

// The window and its renderer, both null when SDL2 could not give them.
struct WindowSDL2 {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// SDL_Init(SDL_INIT_VIDEO), the 800 x 600 window (untitled and placed by the
// window manager, as SDL 1.2's) and the renderer SDL2 chooses, vertical
// sync off. On failure everything is released again and SDL shut down.
WindowSDL2 StartSDL2();
// Releases the renderer and the window in reverse, and shuts SDL down.
void StopSDL2(WindowSDL2& window);

// The shape of every SDL2 test: start, body(renderer) for the result, stop.
template <typename Body>
int RunInWindowSDL2(Body body)
{
    WindowSDL2 window = StartSDL2();
    if (!window.renderer)
        return kFailedTest;
    const int result = body(window.renderer);
    StopSDL2(window);
    return result;
}

// Clears to opaque black, then runs the workload's drawing, which returns
// false when a frame could not be drawn.
template <typename DrawWorkload>
bool DrawFrameSDL2(SDL_Renderer* renderer, DrawWorkload&& drawWorkload)
{
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    return drawWorkload();
}

// The frame being built, read back; an empty picture when SDL2 cannot read it.
Picture CaptureFrameSDL2(SDL_Renderer* renderer);

// Shows the frame, then takes the window's pending events and drops them,
// as an SDL2 program's loop would.
void PresentSDL2(SDL_Renderer* renderer);

// The time a frame is drawn as: whole ticks since the timer started, read
// when the workload asks, or a counted frame's fixed time.
struct FrameClockSDL2 {
    Uint32 start = 0;
    std::optional<Uint32> fixed;
    Uint32 ElapsedTicks() const { return fixed ? *fixed : SDL_GetTicks() - start; }
};

// The timed loop of every SDL2 test, on SDL's tick counter as the SDL 1.2
// side's: drawWorkload(clock) draws one frame's workload, given the frame's
// clock; a frame it cannot draw ends the test as failed. A stop request ends
// the loop after the frame under way.
template <typename DrawWorkload>
int RunTimedLoopSDL2(SDL_Renderer* renderer, const Trial& trial, DrawWorkload&& drawWorkload)
{
    const Uint32 budget = static_cast<Uint32>(BudgetTicks(trial.seconds));
    // The record starts first: were the thread held up between the two, the
    // frames recorded still span the whole budget.
    StartFrameTimes(trial.frameTimes);
    const Uint32 start = SDL_GetTicks();
    return RunFrames(
        trial, [&] { return SDL_GetTicks() < start + budget; },
        [&](int frame) {
            FrameClockSDL2 clock{start, std::nullopt};
            if (CountsWork(trial))
                clock.fixed = static_cast<Uint32>(CountedFrameTicks(frame));
            if (!DrawFrameSDL2(renderer, [&] { return drawWorkload(clock); }))
                return false;
            ShowFrame(trial, [&] { return CaptureFrameSDL2(renderer); }, [&] { PresentSDL2(renderer); });
            return true;
        });
}
