/*
 * Loads the sprite images, places sprites that refer to them, draws them and frees the textures.
 * Sprites hold copies of the texture handles, so loading must come before scattering, and freeing
 * after the last frame.
 */
#include "sides/raylib/sprites.h"

#include "sides/shared/bmp_file.h"

bool LoadSpriteTexturesRaylib(SpriteFieldRaylib& field)
{
    bool loaded = true;
    for (int k = 0; k < kImageCount; ++k) {
        // Returning here leaves the later textures zeroed, which FreeSpriteTexturesRaylib skips.
        if (IsCutShortBmp(kSpriteImageFiles[k]))
            return false;
        field.textures[k] = LoadTexture(kSpriteImageFiles[k]);
        if (IsTextureValid(field.textures[k]))
            SetTextureFilter(field.textures[k], TEXTURE_FILTER_POINT);
        loaded = loaded && IsTextureValid(field.textures[k]);
    }
    return loaded;
}

void FreeSpriteTexturesRaylib(SpriteFieldRaylib& field)
{
    for (Texture2D& texture : field.textures) {
        if (IsTextureValid(texture))
            UnloadTexture(texture);
        // Zeroed so that a second call finds nothing valid and unloads nothing twice.
        texture = Texture2D{};
    }
}

void ScatterSpritesRaylib(SpriteFieldRaylib& field, int count)
{
    field.sprites.clear();
    field.sprites.reserve(static_cast<size_t>(count));
    ScatterSprites(count, [&](int image, float x, float y) {
        // The casts drop the fraction: a position of 12.9 becomes pixel 12.
        field.sprites.push_back({field.textures[image], static_cast<int>(x), static_cast<int>(y)});
    });
}

// Drawn in vector order, so where sprites overlap the later one lies on top.
void DrawSpritesRaylib(const std::vector<SpriteRaylib>& sprites, Color tint)
{
    for (const SpriteRaylib& sprite : sprites)
        DrawTexture(sprite.texture, sprite.x, sprite.y, tint);
}

int SpritesRaylib(const Trial& trial)
{
    return RunSpriteFieldRaylib(
        trial, [](const std::vector<SpriteRaylib>& sprites, const FrameClockRaylib&) { DrawSpritesRaylib(sprites, WHITE); });
}
