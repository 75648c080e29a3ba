#pragma once

// The SDL side's sprite field drawn at a constant opacity, each sprite
// blending with what lies beneath it.

#include "sides/sdl/sprites.h"

// Gives each image per-surface alpha kSpriteOpacity.
void SetImagesAlphaSDL(SDL_Surface** images);

int AlphaSpritesSDL(const Trial& trial = Trial());
