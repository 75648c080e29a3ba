#pragma once

// The SDL3 side's sprite field with every sprite turned counter-clockwise by
// the same angle, growing at 100 degrees per second.

#include "sides/sdl3/sprites.h"

// Each sprite turned counter-clockwise by angle degrees about its middle.
bool DrawRotatedSpritesSDL3(SDL_Renderer* renderer, const std::vector<SpriteSDL3>& sprites, float angle);

int RotatingSpritesSDL3(const Trial& trial = Trial());
