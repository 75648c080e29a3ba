/*
 * Draws the same line at each of the block's positions; the clock is ignored, since nothing
 * changes between frames.
 */
#include "sides/raylib/static_text.h"

void DrawStaticLinesRaylib(const Font& font)
{
    for (int i = 0; i < kTextLineCount; ++i)
        DrawTextLineRaylib(font, kStaticLine, i);
}

int StaticTextRaylib(const Trial& trial)
{
    return RunTextRaylib([&](const Font& font) {
        return RunTimedLoopRaylib(trial, [&](const FrameClockRaylib&) { DrawStaticLinesRaylib(font); });
    });
}
