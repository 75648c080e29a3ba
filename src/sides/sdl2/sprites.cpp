/*
 * Loads the images into textures, scatters sprites that point at them, and draws the sprites in
 * order, later ones over earlier ones. The field owns the textures and must outlive the drawing of
 * its sprites.
 */
#include "sides/sdl2/sprites.h"

bool LoadSpriteTexturesSDL2(SDL_Renderer* renderer, SpriteFieldSDL2& field)
{
    bool loaded = true;
    for (int k = 0; k < kImageCount; ++k) {
        SDL_Surface* image = SDL_LoadBMP(kSpriteImageFiles[k]);
        if (image) {
            // The texture has its own copy of the pixels, so the surface can go at once. If either
            // step fails the entry stays null, and loaded stays false from then on.
            field.textures[k] = SDL_CreateTextureFromSurface(renderer, image);
            SDL_FreeSurface(image);
        }
        loaded = loaded && field.textures[k];
    }
    return loaded;
}

void FreeSpriteTexturesSDL2(SpriteFieldSDL2& field)
{
    for (SDL_Texture*& texture : field.textures)
        Release(texture, SDL_DestroyTexture);
}

SpriteSDL2 PlaceSpriteSDL2(SDL_Texture* texture, float x, float y)
{
    // The size comes from the texture, so the image is drawn unscaled.
    int width = 0, height = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    return {texture, {x, y, static_cast<float>(width), static_cast<float>(height)}};
}

void ScatterSpritesSDL2(SpriteFieldSDL2& field, int count)
{
    // Scattering again replaces the old sprites instead of adding to them.
    field.sprites.clear();
    field.sprites.reserve(static_cast<size_t>(count));
    ScatterSprites(count,
                   [&](int image, float x, float y) { field.sprites.push_back(PlaceSpriteSDL2(field.textures[image], x, y)); });
}

// Stops at the first sprite that fails, leaving the frame partly drawn.
bool DrawSpritesSDL2(SDL_Renderer* renderer, const std::vector<SpriteSDL2>& sprites)
{
    for (const SpriteSDL2& sprite : sprites)
        if (SDL_RenderCopyF(renderer, sprite.texture, nullptr, &sprite.rect) != 0)
            return false;
    return true;
}

// Takes the clock only to fit the signature RunSpriteFieldSDL2 calls; still sprites have no use
// for the time.
bool DrawSpriteFieldSDL2(SDL_Renderer* renderer, const std::vector<SpriteSDL2>& sprites, const FrameClockSDL2&)
{
    return DrawSpritesSDL2(renderer, sprites);
}

int SpritesSDL2(const Trial& trial)
{
    return RunSpriteFieldSDL2(trial, LeaveTexturesAsLoaded, DrawSpriteFieldSDL2);
}
