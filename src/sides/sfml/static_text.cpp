/*
 * Runs the static text test: string, size and colour are set once before the loop, and each frame
 * moves the same text from line to line.
 */
#include "sides/sfml/static_text.h"

void DrawStaticLinesSFML(sf::RenderWindow& window, sf::Text& text)
{
    for (int i = 0; i < kTextLineCount; ++i)
        DrawTextLineSFML(window, text, i);
}

int StaticTextSFML(const Trial& trial)
{
    return RunInWindowSFML([&](sf::RenderWindow& window) {
        sf::Text text;
        SetUpTextSFML(text, kStaticLine);
        return RunTimedLoopSFML(window, trial, [&](const FrameClockSFML&) { DrawStaticLinesSFML(window, text); });
    });
}
