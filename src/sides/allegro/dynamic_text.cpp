/*
 * Runs the timed loop inside the font's callback, so the font outlasts every frame, and reads the
 * clock per line.
 */
#include "sides/allegro/dynamic_text.h"

int DynamicTextAllegro(const Trial& trial)
{
    return RunTextAllegro([&](ALLEGRO_FONT* font, const DisplayAllegro& display) {
        return RunTimedLoopAllegro(display, trial, [&](const FrameClockAllegro& clock) {
            return DrawDynamicLinesAllegro(
                font, [&clock] { return ElapsedSecondsAfterTicks(clock.ElapsedTicks()); });
        });
    });
}
