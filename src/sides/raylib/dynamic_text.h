#pragma once

// The raylib side's dynamic text: 20 lines per frame, each composed afresh
// with its number and the time elapsed since the timer started, and drawn.

#include "sides/raylib/text_block.h"

// Composes and draws each of the 20 lines, reading elapsedSeconds() once
// per line, as the other sides compose each line anew.
template <typename ElapsedSeconds>
void DrawDynamicLinesRaylib(const Font& font, ElapsedSeconds elapsedSeconds)
{
    for (int i = 0; i < kTextLineCount; ++i) {
        const float t = elapsedSeconds();
        DrawTextLineRaylib(font, ComposeDynamicLine(i, t).c_str(), i);
    }
}

int DynamicTextRaylib(const Trial& trial = Trial());
