#include "sides/sdl2/dynamic_text.h"

int DynamicTextSDL2(const Trial& trial)
{
    return RunTextSDL2([&](TTF_Font* font, SDL_Renderer* renderer) {
        return RunTimedLoopSDL2(renderer, trial, [&](Uint32 start) {
            return DrawDynamicLinesSDL2(renderer, font,
                                        [start] { return ElapsedSecondsAfterTicks(SDL_GetTicks() - start); });
        });
    });
}
