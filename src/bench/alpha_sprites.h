#pragma once

// The sprite field drawn at a constant opacity, each sprite blending with
// what lies beneath it.

#include "bench/sprites.h"

// Gives each image per-surface alpha kSpriteOpacity.
void SetImagesAlphaSDL(SDL_Surface** images);

// Tints the sprite white at kSpriteOpacity, which the library multiplies
// into the image.
void FadeSpriteSFML(sf::Sprite& sprite);

int AlphaSpritesSDL(const Trial& trial = Trial());
int AlphaSpritesSFML(const Trial& trial = Trial());
