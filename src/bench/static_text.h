#pragma once

// One line of text drawn 20 times per frame, one copy under the other.

#include "bench/text_block.h"

// Blits the line rendered once before the timer at each of the 20 lines,
// through one rectangle.
void DrawStaticLinesSDL(SDL_Surface* line, SDL_Surface* screen, SDL_Rect& rect);

// Draws the one text drawable at each of the 20 lines.
void DrawStaticLinesSFML(sf::RenderWindow& window, sf::Text& text);

int StaticTextSDL(const Trial& trial = Trial());
int StaticTextSFML(const Trial& trial = Trial());
