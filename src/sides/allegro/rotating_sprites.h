#pragma once

// The Allegro side's rotating sprites: the sprite field, each sprite turned
// about its middle by the angle for the time elapsed, counter-clockwise.

#include "sides/allegro/sprites.h"

// Allegro turns clockwise on the screen for a positive angle, in radians:
// the angle, in degrees counter-clockwise, is negated and converted.
bool DrawRotatedSpritesAllegro(const std::vector<SpriteAllegro>& sprites, float angleDegrees);

int RotatingSpritesAllegro(const Trial& trial = Trial());
