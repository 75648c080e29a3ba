/*
 * Each frame is only a draw of the sprites handed in; the frame clock goes unused because nothing
 * here depends on time.
 */
#include "sides/allegro/alpha_sprites.h"

bool DrawFadedSpritesAllegro(const std::vector<SpriteAllegro>& sprites)
{
    // Lowering alpha alone would add the image at full brightness.
    const ALLEGRO_COLOR tint = al_map_rgba(kSpriteOpacity, kSpriteOpacity, kSpriteOpacity, kSpriteOpacity);
    return DrawHeldAllegro(sprites, [tint](const SpriteAllegro& sprite) {
        al_draw_tinted_bitmap(sprite.bitmap, tint, sprite.x, sprite.y, 0);
    });
}

int AlphaSpritesAllegro(const Trial& trial)
{
    return RunSpriteFieldAllegro(trial, [](const std::vector<SpriteAllegro>& sprites, const FrameClockAllegro&) {
        return DrawFadedSpritesAllegro(sprites);
    });
}
