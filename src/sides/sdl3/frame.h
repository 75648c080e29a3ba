#pragma once

// The SDL3 side's window and timed frame, as an SDL3 program is written
// today: an 800 x 600 window and the renderer SDL3 chooses here (OpenGL, or
// the one SDL_RENDER_DRIVER names), vertical sync off. Built into a program
// of its own: SDL3 exports the names SDL 1.2 and SDL2 do.

#include "sides/shared/held.h"
#include "sides/shared/timed_loop.h"

#include <SDL3/SDL.h>

// What a test draws through: the renderer in its window; null when SDL3
// could not give both.
struct RendererSDL3 {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    explicit operator bool() const { return window && renderer; }
};

// SDL_Init(SDL_INIT_VIDEO), the window (untitled, placed by the window
// manager), its renderer with vertical sync off; on failure all of it
// released again and SDL shut down.
RendererSDL3 OpenSDL3();
// The renderer, the window, then SDL itself.
void CloseSDL3(RendererSDL3& opened);

// Clears to opaque black, then runs the workload's drawing, which returns
// false when a frame could not be drawn.
template <typename DrawWorkload>
bool DrawFrameSDL3(SDL_Renderer* renderer, DrawWorkload&& drawWorkload)
{
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    return drawWorkload();
}

// The frame being built, read back; an empty picture when SDL3 cannot.
Picture CaptureFrameSDL3(SDL_Renderer* renderer);

// Shows the frame, then takes the pending events and drops them, as an
// SDL3 program's loop would.
void PresentSDL3(SDL_Renderer* renderer);

// The time a frame is drawn as: SDL3's milliseconds since the timer started.
using FrameClockSDL3 = TickClock<Uint64, SDL_GetTicks>;

// The timed loop of every SDL3 test (sides/shared/timed_loop.h).
template <typename DrawWorkload>
int RunTimedLoopSDL3(SDL_Renderer* renderer, const Trial& trial, DrawWorkload&& drawWorkload)
{
    return RunTimedLoop<FrameClockSDL3>(
        trial, static_cast<Uint64>(BudgetTicks(trial.seconds)),
        [&](auto&& workload) { return DrawFrameSDL3(renderer, workload); }, [&] { return CaptureFrameSDL3(renderer); },
        [&] { PresentSDL3(renderer); }, drawWorkload);
}
