#pragma once

// The SDL2 side's dynamic text: 20 lines per frame, each composed afresh with
// its number and the time elapsed since the timer started, rendered into a
// texture, copied and destroyed.

#include "sides/sdl2/text_block.h"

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

int DynamicTextSDL2(const Trial& trial = Trial());
