#pragma once

// The Allegro side's dynamic text: 20 lines per frame, each composed afresh
// with its number and the time elapsed since the timer started, and drawn.

#include "sides/allegro/text_block.h"

// Composes and draws each of the 20 lines, reading elapsedSeconds() once
// per line, as the other sides do.
template <typename ElapsedSeconds>
bool DrawDynamicLinesAllegro(ALLEGRO_FONT* font, ElapsedSeconds elapsedSeconds)
{
    for (int i = 0; i < kTextLineCount; ++i)
        DrawTextLineAllegro(font, ComposeDynamicLine(i, elapsedSeconds()).c_str(), i);
    return true;
}

int DynamicTextAllegro(const Trial& trial = Trial());
