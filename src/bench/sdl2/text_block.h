#pragma once

// The SDL2 side's text block: the same font, size, colour and lines,
// rendered blended by SDL2_ttf into textures.

#include "bench/sdl2/frame.h"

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

// The static line copied to each of the 20 lines.
bool DrawStaticLinesSDL2(SDL_Renderer* renderer, SDL_Texture* line);

// Renders each of the 20 lines into a new texture, copies it and destroys
// it, reading elapsedSeconds() once per line, as the SDL 1.2 side renders a
// new surface for each.
template <typename ElapsedSeconds>
bool DrawDynamicLinesSDL2(SDL_Renderer* renderer, TTF_Font* font, ElapsedSeconds elapsedSeconds)
{
    for (int i = 0; i < kTextLineCount; ++i) {
        const float t = elapsedSeconds();
        SDL_Texture* line = RenderTextLineSDL2(renderer, font, ComposeDynamicLine(i, t).c_str());
        if (!line)
            return false;
        const bool copied = CopyTextLineSDL2(renderer, line, i);
        SDL_DestroyTexture(line);
        if (!copied)
            return false;
    }
    return true;
}

int StaticTextSDL2(const TrialSDL2& trial);
int DynamicTextSDL2(const TrialSDL2& trial);
