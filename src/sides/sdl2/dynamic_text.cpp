/*
 * Passes the clock on as a callable, so each line reads its own time; a line that fails ends the
 * test.
 */
#include "sides/sdl2/dynamic_text.h"

int DynamicTextSDL2(const Trial& trial)
{
    return RunTextSDL2([&](TTF_Font* font, SDL_Renderer* renderer) {
        return RunTimedLoopSDL2(renderer, trial, [&](const FrameClockSDL2& clock) {
            return DrawDynamicLinesSDL2(renderer, font,
                                        [&clock] { return ElapsedSecondsAfterTicks(clock.ElapsedTicks()); });
        });
    });
}
