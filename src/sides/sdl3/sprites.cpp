/*
 * Loads the sprite images into textures, places sprites on them and draws the list in order. Each
 * sprite borrows its texture from the field, so loading comes before scattering, and freeing comes
 * after the last draw. RunSpriteFieldSDL3 keeps that order for the plain test, which changes no
 * texture and ignores the clock.
 */
#include "sides/sdl3/sprites.h"

bool LoadSpriteTexturesSDL3(SDL_Renderer* renderer, SpriteFieldSDL3& field)
{
    bool loaded = true;
    for (int k = 0; k < kImageCount; ++k) {
        // An image that cannot be read leaves its slot null, as the field starts out, and the loop
        // goes on to the next one.
        if (SDL_Surface* image = SDL_LoadBMP(kSpriteImageFiles[k])) {
            field.textures[k] = SDL_CreateTextureFromSurface(renderer, image);
            // The texture has its own copy of the pixels, so the surface can go at once.
            SDL_DestroySurface(image);
        }
        // SDL3 filters a new texture where SDL2 and SDL 1.2 take the
        // nearest texel: unlike, the turned sprites would differ in their
        // pixels and in their cost (a quarter more work a frame, counted).
        if (field.textures[k] && !SDL_SetTextureScaleMode(field.textures[k], SDL_SCALEMODE_NEAREST))
            Release(field.textures[k], SDL_DestroyTexture);
        // Once one slot is null the result stays false, whatever the later images give.
        loaded = loaded && field.textures[k];
    }
    return loaded;
}

void FreeSpriteTexturesSDL3(SpriteFieldSDL3& field)
{
    for (SDL_Texture*& texture : field.textures)
        Release(texture, SDL_DestroyTexture);
}

SpriteSDL3 PlaceSpriteSDL3(SDL_Texture* texture, float x, float y)
{
    float width = 0, height = 0;
    SDL_GetTextureSize(texture, &width, &height);
    return {texture, {x, y, width, height}};
}

void ScatterSpritesSDL3(SpriteFieldSDL3& field, int count)
{
    field.sprites.clear();
    field.sprites.reserve(static_cast<size_t>(count));
    ScatterSprites(count, [&](int image, float x, float y) {
        field.sprites.push_back(PlaceSpriteSDL3(field.textures[image], x, y));
    });
}

bool DrawSpritesSDL3(SDL_Renderer* renderer, const std::vector<SpriteSDL3>& sprites)
{
    // Stops at the first sprite that cannot be drawn, leaving the rest of the list undrawn.
    for (const SpriteSDL3& sprite : sprites)
        if (!SDL_RenderTexture(renderer, sprite.texture, nullptr, &sprite.rect))
            return false;
    return true;
}

bool DrawSpriteFieldSDL3(SDL_Renderer* renderer, const std::vector<SpriteSDL3>& sprites, const FrameClockSDL3&)
{
    return DrawSpritesSDL3(renderer, sprites);
}

int SpritesSDL3(const Trial& trial)
{
    return RunSpriteFieldSDL3(trial, LeaveTexturesAsLoadedSDL3, DrawSpriteFieldSDL3);
}
