#include "bench/dynamic_text.h"

#include <sstream>

std::string ComposeDynamicLine(int i, float t)
{
    std::ostringstream line;
    line.precision(2);
    line << "Hi, I'm the line number " << i << " and the time elapsed is " << t << " sec";
    return line.str();
}

float ElapsedSecondsSDL(Uint32 elapsedMilliseconds)
{
    return static_cast<float>(elapsedMilliseconds / 1000.0);
}

int DynamicTextSDL(const Trial& trial)
{
    return RunTextSDL([&](TTF_Font* font, SDL_Surface* screen) {
        return RunTimedLoopSDL(screen, trial, [&](Uint32 start) {
            return DrawDynamicLinesSDL(font, screen, [start] { return ElapsedSecondsSDL(SDL_GetTicks() - start); });
        });
    });
}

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
