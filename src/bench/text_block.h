#pragma once

// The text block both text tests draw: one font, size and colour, and 20
// lines placed 30 pixels apart from the top of the window.

#include "bench/frame.h"

#include <SDL_ttf.h>

#include <string>

// SDL_ttf ignores the fourth byte; SFML's is the opacity.
constexpr SDL_Color kTextColourSDL = {kTextRed, kTextGreen, kTextBlue, 0};
const sf::Color kTextColourSFML(kTextRed, kTextGreen, kTextBlue, 255);

// ---- SDL side ----

// Blits a rendered line with its top-left corner at the start of line i,
// through the rectangle the caller keeps.
void BlitTextLineSDL(SDL_Surface* line, SDL_Surface* screen, SDL_Rect& rect, int i);

// The shape of both SDL text tests: start SDL, SDL_ttf and the font, run
// body(font, screen) for the result, then release all of it in reverse.
template <typename Body>
int RunTextSDL(Body body)
{
    SDL_Surface* screen = StartSDL();
    if (!screen)
        return kFailedTest;
    int result = kFailedTest;
    if (TTF_Init() >= 0) {
        if (TTF_Font* font = TTF_OpenFont(kFontFile, kFontSize)) {
            result = body(font, screen);
            TTF_CloseFont(font);
        }
        TTF_Quit();
    }
    SDL_Quit();
    return result;
}

// ---- SFML side ----

// SFML 2.5 text needs a font object. This cache, keyed by file name, loads a
// font on its first request and keeps it until ReleaseFontCache. A font that
// fails to load is not cached, so the next request tries again; SFML reports
// each failure on the error stream. Returns null while the font cannot be
// loaded.
const sf::Font* CachedFont(const char* fileName);
void ReleaseFontCache();

// A text drawable with the block's size and colour. Its font is given at
// each draw, from the cache.
void SetUpTextSFML(sf::Text& text, const char* string);

// Draws the text at the start of line i. Without a font it draws nothing.
void DrawTextLineSFML(sf::RenderWindow& window, sf::Text& text, int i);
