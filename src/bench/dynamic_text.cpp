/*
 * Draws lines that depend on the elapsed time. Both sides hand the drawing a function instead of a
 * value, so the clock is read whenever the drawing asks, counted from the start of the timed loop.
 */
#include "bench/dynamic_text.h"

float ElapsedSecondsSDL(Uint32 elapsedMilliseconds)
{
    return ElapsedSecondsAfterTicks(elapsedMilliseconds);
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
        // Made once outside the loop and reused by every frame.
        sf::Text text;
        // Replaced before the first draw.
        SetUpTextSFML(text, kStaticLine);
        return RunTimedLoopSFML(window, trial, [&](const sf::Clock& clock) {
            DrawDynamicLinesSFML(window, text, [&] { return clock.getElapsedTime().asSeconds(); });
        });
    });
}
