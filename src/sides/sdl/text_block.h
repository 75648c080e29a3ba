#pragma once

// The SDL side's text block, which both text tests draw: one font, size and
// colour, and 20 lines placed 30 pixels apart from the top of the window.

#include "sides/sdl/frame.h"

#include <SDL_ttf.h>

// SDL_ttf ignores the fourth byte.
constexpr SDL_Color kTextColourSDL = {kTextRed, kTextGreen, kTextBlue, 0};

// Blits a rendered line with its top-left corner at the start of line i,
// through the rectangle the caller keeps.
void BlitTextLineSDL(SDL_Surface* line, SDL_Surface* screen, SDL_Rect& rect, int i);

// The shape of both SDL text tests: start SDL, SDL_ttf and the font, run
// body(font, screen) for the result, then release all of it in reverse.
template <typename Body>
int RunTextSDL(Body body)
{
    SDL_Surface* screen = StartSDL();
    if (!screen)
        return kFailedTest;
    int result = kFailedTest;
    if (TTF_Init() >= 0) {
        if (TTF_Font* font = TTF_OpenFont(kFontFile, kFontSize)) {
            result = body(font, screen);
            TTF_CloseFont(font);
        }
        TTF_Quit();
    }
    SDL_Quit();
    return result;
}
