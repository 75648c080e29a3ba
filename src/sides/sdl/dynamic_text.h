#pragma once

// The SDL side's dynamic text: 20 lines per frame, each composed afresh with
// its number and the time elapsed since the timer started, rendered, blitted
// and freed.

#include "sides/sdl/text_block.h"

#include <string>

// The elapsed time a line of the SDL side shows: whole ticks over 1000.0.
float ElapsedSecondsSDL(Uint32 elapsedMilliseconds);

// Renders, blits and frees each of the 20 lines, reading elapsedSeconds()
// once per line. False if a line could not be rendered.
template <typename ElapsedSeconds>
bool DrawDynamicLinesSDL(TTF_Font* font, SDL_Surface* screen, ElapsedSeconds elapsedSeconds)
{
    for (int i = 0; i < kTextLineCount; ++i) {
        const float t = elapsedSeconds();
        SDL_Surface* line = TTF_RenderText_Blended(font, ComposeDynamicLine(i, t).c_str(), kTextColourSDL);
        if (!line)
            return false;
        SDL_Rect rect = {0, 0, static_cast<Uint16>(line->w), static_cast<Uint16>(line->h)};
        BlitTextLineSDL(line, screen, rect, i);
        SDL_FreeSurface(line);
    }
    return true;
}

int DynamicTextSDL(const Trial& trial = Trial());
