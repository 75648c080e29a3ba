/*
 * Draws the sprite field with one constant tint, so the clock goes unused.
 */
#include "sides/raylib/alpha_sprites.h"

int AlphaSpritesRaylib(const Trial& trial)
{
    return RunSpriteFieldRaylib(trial, [](const std::vector<SpriteRaylib>& sprites, const FrameClockRaylib&) {
        DrawSpritesRaylib(sprites, kFadeTintRaylib);
    });
}
