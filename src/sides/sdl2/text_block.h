#pragma once

// The SDL2 side's text block: the same font, size, colour and lines,
// rendered blended by SDL2_ttf into textures.

#include "sides/sdl2/frame.h"

#include <SDL_ttf.h>

constexpr SDL_Color kTextColourSDL2 = {kTextRed, kTextGreen, kTextBlue, 255};

// The shape of both SDL2 text tests: the window, SDL2_ttf and the font,
// body(font, renderer) for the result, then all of it released in reverse.
template <typename Body>
int RunTextSDL2(Body body)
{
    return RunInWindowSDL2([&](SDL_Renderer* renderer) {
        int result = kFailedTest;
        if (TTF_Init() == 0) {
            if (TTF_Font* font = TTF_OpenFont(kFontFile, kFontSize)) {
                result = body(font, renderer);
                TTF_CloseFont(font);
            }
            TTF_Quit();
        }
        return result;
    });
}

// A line of text in a texture; null when it could not be rendered.
SDL_Texture* RenderTextLineSDL2(SDL_Renderer* renderer, TTF_Font* font, const char* text);

// Copies a rendered line, at its own size, to the start of line i.
bool CopyTextLineSDL2(SDL_Renderer* renderer, SDL_Texture* line, int i);
