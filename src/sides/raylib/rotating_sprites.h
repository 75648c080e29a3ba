#pragma once

// The raylib side's sprite field with every sprite turned counter-clockwise
// by the same angle, growing at 100 degrees per second.

#include "sides/raylib/sprites.h"

// Each sprite turned counter-clockwise by angle degrees about its middle,
// with DrawTexturePro.
void DrawRotatedSpritesRaylib(const std::vector<SpriteRaylib>& sprites, float angle);

int RotatingSpritesRaylib(const Trial& trial = Trial());
