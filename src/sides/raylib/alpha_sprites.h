#pragma once

// The raylib side's sprite field drawn at a constant opacity: each sprite
// tinted white at alpha kSpriteOpacity, which raylib's default blend mixes
// with what lies beneath.

#include "sides/raylib/sprites.h"

// White at the sprites' opacity.
constexpr Color kFadeTintRaylib = {255, 255, 255, kSpriteOpacity};

int AlphaSpritesRaylib(const Trial& trial = Trial());
