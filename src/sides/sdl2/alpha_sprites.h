#pragma once

// The SDL2 side's sprite field drawn at a constant opacity, each sprite
// blending with what lies beneath it.

#include "sides/sdl2/sprites.h"

// Blends each texture over what lies beneath at kSpriteOpacity.
void FadeTexturesSDL2(SDL_Texture** textures);

int AlphaSpritesSDL2(const Trial& trial = Trial());
