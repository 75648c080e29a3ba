#include "sides/raylib/rotating_sprites.h"

void DrawRotatedSpritesRaylib(const std::vector<SpriteRaylib>& sprites, float angle)
{
    for (const SpriteRaylib& sprite : sprites) {
        const float width = static_cast<float>(sprite.texture.width);
        const float height = static_cast<float>(sprite.texture.height);
        // DrawTexturePro places the origin at the destination's corner and
        // turns about it, so the middle is both; raylib turns clockwise on
        // the screen for a positive angle, so the angle is given negated.
        const Rectangle whole = {0, 0, width, height};
        const Rectangle middle = {sprite.x + width / 2, sprite.y + height / 2, width, height};
        DrawTexturePro(sprite.texture, whole, middle, Vector2{width / 2, height / 2}, -angle, WHITE);
    }
}

int RotatingSpritesRaylib(const Trial& trial)
{
    return RunSpriteFieldRaylib(trial, [](const std::vector<SpriteRaylib>& sprites, const FrameClockRaylib& clock) {
        DrawRotatedSpritesRaylib(sprites, RotationAngleAfterTicks(clock.ElapsedTicks()));
    });
}
