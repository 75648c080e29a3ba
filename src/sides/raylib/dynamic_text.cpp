/*
 * Runs the timed loop with the font loaded, each line asking the frame clock for its own time.
 */
#include "sides/raylib/dynamic_text.h"

int DynamicTextRaylib(const Trial& trial)
{
    return RunTextRaylib([&](const Font& font) {
        return RunTimedLoopRaylib(trial, [&](const FrameClockRaylib& clock) {
            DrawDynamicLinesRaylib(font, [&clock] { return ElapsedSecondsAfterTicks(clock.ElapsedTicks()); });
        });
    });
}
