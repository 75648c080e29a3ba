/*
 * Runs the dynamic text trial with one text object, made before the timed loop and reused for each
 * line of each frame.
 */
#include "sides/sdl3/dynamic_text.h"

int DynamicTextSDL3(const Trial& trial)
{
    return RunTextSDL3([&](const TextBlockSDL3& block) {
        // Starts empty because DrawDynamicLinesSDL3 sets the string before each draw.
        TTF_Text* text = MakeTextSDL3(block, "");
        if (!text)
            return kFailedTest;
        const int count = RunTimedLoopSDL3(block.renderer, trial, [&](const FrameClockSDL3& clock) {
            return DrawDynamicLinesSDL3(text, [&clock] { return ElapsedSecondsAfterTicks(clock.ElapsedTicks()); });
        });
        TTF_DestroyText(text);
        return count;
    });
}
