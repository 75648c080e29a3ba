/*
 * Runs the timed loop over text lines composed anew each frame.
 */
#include "sides/sdl/dynamic_text.h"

float ElapsedSecondsSDL(Uint32 elapsedMilliseconds)
{
    return ElapsedSecondsAfterTicks(elapsedMilliseconds);
}

int DynamicTextSDL(const Trial& trial)
{
    return RunTextSDL([&](TTF_Font* font, SDL_Surface* screen) {
        return RunTimedLoopSDL(screen, trial, [&](const FrameClockSDL& clock) {
            // The clock is read once per line, so lines of one frame can show different times
            // unless the frame's time is fixed.
            return DrawDynamicLinesSDL(font, screen, [&clock] { return ElapsedSecondsSDL(clock.ElapsedTicks()); });
        });
    });
}
