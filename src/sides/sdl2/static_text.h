#pragma once

// The SDL2 side's static text: one line rendered once into a texture, copied
// 20 times per frame, one copy under the other.

#include "sides/sdl2/text_block.h"

// The static line copied to each of the 20 lines.
bool DrawStaticLinesSDL2(SDL_Renderer* renderer, SDL_Texture* line);

int StaticTextSDL2(const Trial& trial = Trial());
