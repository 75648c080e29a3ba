/*
 * Renders the line once before the timed loop, so a frame costs only its blits, and frees the
 * surface once the loop has ended. A failed render fails the test before any frame runs.
 */
#include "sides/sdl/static_text.h"

void DrawStaticLinesSDL(SDL_Surface* line, SDL_Surface* screen, SDL_Rect& rect)
{
    for (int i = 0; i < kTextLineCount; ++i)
        BlitTextLineSDL(line, screen, rect, i);
}

int StaticTextSDL(const Trial& trial)
{
    return RunTextSDL([&](TTF_Font* font, SDL_Surface* screen) {
        SDL_Surface* line = TTF_RenderText_Blended(font, kStaticLine, kTextColourSDL);
        if (!line)
            return kFailedTest;
        SDL_Rect rect = {0, 0, static_cast<Uint16>(line->w), static_cast<Uint16>(line->h)};
        const int count = RunTimedLoopSDL(screen, trial, [&](const FrameClockSDL&) { DrawStaticLinesSDL(line, screen, rect); });
        SDL_FreeSurface(line);
        return count;
    });
}
