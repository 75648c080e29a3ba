/*
 * Draws the sprite field with each bitmap turned about its middle by one angle shared by the whole
 * frame, read once from the frame's clock.
 */
#include "sides/allegro/rotating_sprites.h"

#include <cmath>

bool DrawRotatedSpritesAllegro(const std::vector<SpriteAllegro>& sprites, float angleDegrees)
{
    // 90 degrees becomes about -1.571 radians.
    const float radians = -angleDegrees * static_cast<float>(M_PI) / 180.0f;
    return DrawHeldAllegro(sprites, [radians](const SpriteAllegro& sprite) {
        const float middleX = al_get_bitmap_width(sprite.bitmap) / 2.0f;
        const float middleY = al_get_bitmap_height(sprite.bitmap) / 2.0f;
        // The middle is both the pivot in the bitmap and, offset by the sprite's corner, its place
        // on screen: a 100-pixel-wide bitmap at x 20 turns about x 70.
        al_draw_rotated_bitmap(sprite.bitmap, middleX, middleY, sprite.x + middleX, sprite.y + middleY, radians, 0);
    });
}

int RotatingSpritesAllegro(const Trial& trial)
{
    return RunSpriteFieldAllegro(trial, [](const std::vector<SpriteAllegro>& sprites, const FrameClockAllegro& clock) {
        return DrawRotatedSpritesAllegro(sprites, RotationAngleAfterTicks(clock.ElapsedTicks()));
    });
}
