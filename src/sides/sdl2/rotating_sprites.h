#pragma once

// The SDL2 side's sprite field with every sprite turned counter-clockwise by
// the same angle, growing at 100 degrees per second.

#include "sides/sdl2/sprites.h"

// Each sprite turned counter-clockwise by angle degrees about its middle.
bool DrawRotatedSpritesSDL2(SDL_Renderer* renderer, const std::vector<SpriteSDL2>& sprites, float angle);

int RotatingSpritesSDL2(const Trial& trial = Trial());
