#pragma once

// The SFML side's text block, which both text tests draw: one font, size and
// colour, and 20 lines placed 30 pixels apart from the top of the window.

#include "sides/sfml/frame.h"

const sf::Color kTextColourSFML(kTextRed, kTextGreen, kTextBlue, 255);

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
