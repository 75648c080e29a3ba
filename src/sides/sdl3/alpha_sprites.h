#pragma once

// The SDL3 side's sprite field drawn at a constant opacity: each texture's
// alpha modulation at kSpriteOpacity, blending with what lies beneath.

#include "sides/sdl3/sprites.h"

void FadeTexturesSDL3(SDL_Texture** textures);

int AlphaSpritesSDL3(const Trial& trial = Trial());
