/*
 * Runs the static text test: the text is laid out ahead of the timed loop, only its position
 * changes between draws, and a failed draw ends the frame with false.
 */
#include "sides/sdl3/static_text.h"

bool DrawStaticLinesSDL3(TTF_Text* line)
{
    for (int i = 0; i < kTextLineCount; ++i)
        if (!DrawTextLineSDL3(line, i))
            return false;
    return true;
}

int StaticTextSDL3(const Trial& trial)
{
    return RunTextSDL3([&](const TextBlockSDL3& block) {
        TTF_Text* line = MakeTextSDL3(block, kStaticLine);
        if (!line)
            return kFailedTest;
        const int count =
            RunTimedLoopSDL3(block.renderer, trial, [&](const FrameClockSDL3&) { return DrawStaticLinesSDL3(line); });
        // The text must go before its engine, which RunTextSDL3 destroys once this body returns.
        TTF_DestroyText(line);
        return count;
    });
}
