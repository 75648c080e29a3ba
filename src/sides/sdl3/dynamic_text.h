#pragma once

// The SDL3 side's dynamic text: 20 lines per frame, each composed afresh with
// its number and the time elapsed since the timer started, set as the one
// text object's string and drawn.

#include "sides/sdl3/text_block.h"

// Sets and draws each of the 20 lines, reading elapsedSeconds() once per
// line, as the other sides compose each line anew.
template <typename ElapsedSeconds>
bool DrawDynamicLinesSDL3(TTF_Text* text, ElapsedSeconds elapsedSeconds)
{
    for (int i = 0; i < kTextLineCount; ++i) {
        const float t = elapsedSeconds();
        if (!TTF_SetTextString(text, ComposeDynamicLine(i, t).c_str(), 0) || !DrawTextLineSDL3(text, i))
            return false;
    }
    return true;
}

int DynamicTextSDL3(const Trial& trial = Trial());
