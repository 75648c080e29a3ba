#pragma once

// The SDL side's static text: one line rendered once, blitted 20 times per
// frame, one copy under the other.

#include "sides/sdl/text_block.h"

// Blits the line rendered once before the timer at each of the 20 lines,
// through one rectangle.
void DrawStaticLinesSDL(SDL_Surface* line, SDL_Surface* screen, SDL_Rect& rect);

int StaticTextSDL(const Trial& trial = Trial());
