/*
 * Draws one fixed line of text at each line position, the same every frame, so the timed loop's
 * clock goes unused.
 */
#include "sides/allegro/static_text.h"

bool DrawStaticLinesAllegro(ALLEGRO_FONT* font)
{
    for (int i = 0; i < kTextLineCount; ++i)
        DrawTextLineAllegro(font, kStaticLine, i);
    return true;
}

int StaticTextAllegro(const Trial& trial)
{
    return RunTextAllegro([&](ALLEGRO_FONT* font, const DisplayAllegro& display) {
        return RunTimedLoopAllegro(display, trial, [&](const FrameClockAllegro&) { return DrawStaticLinesAllegro(font); });
    });
}
