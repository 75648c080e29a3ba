/*
 * Loads the sprite images, scatters sprites over them and draws the field. Sprites copy bitmap
 * pointers out of the field, so loading comes before scattering, and the bitmaps must outlive the
 * drawing.
 */
#include "sides/allegro/sprites.h"

#include "sides/shared/bmp_file.h"

bool LoadSpriteBitmapsAllegro(SpriteFieldAllegro& field)
{
    bool loaded = true;
    for (int k = 0; k < kImageCount; ++k) {
        if (IsCutShortBmp(kSpriteImageFiles[k]))
            return false;
        field.bitmaps[k] = al_load_bitmap(kSpriteImageFiles[k]);
        // Once false, this stays false, so a later success can't hide an earlier failure.
        loaded = loaded && field.bitmaps[k];
    }
    return loaded;
}

void FreeSpriteBitmapsAllegro(SpriteFieldAllegro& field)
{
    for (ALLEGRO_BITMAP*& bitmap : field.bitmaps)
        Release(bitmap, al_destroy_bitmap);
}

void ScatterSpritesAllegro(SpriteFieldAllegro& field, int count)
{
    // Emptying the list first means a repeated call replaces the field instead of adding to it.
    field.sprites.clear();
    field.sprites.reserve(static_cast<size_t>(count));
    ScatterSprites(count, [&](int image, float x, float y) { field.sprites.push_back({field.bitmaps[image], x, y}); });
}

bool DrawSpritesAllegro(const std::vector<SpriteAllegro>& sprites)
{
    return DrawHeldAllegro(sprites,
                           [](const SpriteAllegro& sprite) { al_draw_bitmap(sprite.bitmap, sprite.x, sprite.y, 0); });
}

int SpritesAllegro(const Trial& trial)
{
    return RunSpriteFieldAllegro(trial, [](const std::vector<SpriteAllegro>& sprites, const FrameClockAllegro&) {
        return DrawSpritesAllegro(sprites);
    });
}
