#pragma once

// The SDL2 side's window and timed frame: SDL2's own renderer (OpenGL, or
// the software renderer when SDL_RENDER_DRIVER says so) drawing into an
// 800 x 600 window without vertical sync. Built into a program of its own:
// SDL 1.2 and SDL2 export the same names and cannot share a process.

#include "sides/shared/held.h"
#include "sides/shared/timed_loop.h"

#include <SDL.h>

// The window and its renderer, both null when SDL2 could not give them.
struct WindowSDL2 {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    explicit operator bool() const { return renderer; }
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
    return RunOpened(StartSDL2, StopSDL2, [&](WindowSDL2& window) { return body(window.renderer); });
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

// The time a frame is drawn as: SDL's whole ticks since the timer started,
// as the SDL 1.2 side's.
using FrameClockSDL2 = TickClock<Uint32, SDL_GetTicks>;

// The timed loop of every SDL2 test (sides/shared/timed_loop.h).
template <typename DrawWorkload>
int RunTimedLoopSDL2(SDL_Renderer* renderer, const Trial& trial, DrawWorkload&& drawWorkload)
{
    return RunTimedLoop<FrameClockSDL2>(
        trial, static_cast<Uint32>(BudgetTicks(trial.seconds)),
        [&](auto&& workload) { return DrawFrameSDL2(renderer, workload); }, [&] { return CaptureFrameSDL2(renderer); },
        [&] { PresentSDL2(renderer); }, drawWorkload);
}
