#pragma once

// The SFML side's sprite field drawn at a constant opacity, each sprite
// blending with what lies beneath it.

#include "sides/sfml/sprites.h"

// Tints the sprite white at kSpriteOpacity, which the library multiplies
// into the image.
void FadeSpriteSFML(sf::Sprite& sprite);

int AlphaSpritesSFML(const Trial& trial = Trial());
