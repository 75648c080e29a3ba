#include "sides/sfml/dynamic_text.h"

int DynamicTextSFML(const Trial& trial)
{
    return RunInWindowSFML([&](sf::RenderWindow& window) {
        sf::Text text;
        // Replaced before the first draw.
        SetUpTextSFML(text, kStaticLine);
        return RunTimedLoopSFML(window, trial, [&](const sf::Clock& clock) {
            DrawDynamicLinesSFML(window, text, [&] { return clock.getElapsedTime().asSeconds(); });
        });
    });
}
