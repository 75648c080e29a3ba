/*
 * Keeps one text drawable for all lines and frames, and passes the clock as a callable so each
 * line reads it afresh.
 */
#include "sides/sfml/dynamic_text.h"

int DynamicTextSFML(const Trial& trial)
{
    return RunInWindowSFML([&](sf::RenderWindow& window) {
        sf::Text text;
        // Replaced before the first draw.
        SetUpTextSFML(text, kStaticLine);
        return RunTimedLoopSFML(window, trial, [&](const FrameClockSFML& clock) {
            DrawDynamicLinesSFML(window, text, [&] { return clock.ElapsedSeconds(); });
        });
    });
}
