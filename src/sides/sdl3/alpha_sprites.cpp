/*
 * Draws the plain sprite field with faded textures. Blend mode and opacity are kept by each
 * texture, so the drawing function needs no change.
 */
#include "sides/sdl3/alpha_sprites.h"

void FadeTexturesSDL3(SDL_Texture** textures)
{
    for (int k = 0; k < kImageCount; ++k) {
        SDL_SetTextureBlendMode(textures[k], SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(textures[k], kSpriteOpacity);
    }
}

int AlphaSpritesSDL3(const Trial& trial)
{
    return RunSpriteFieldSDL3(trial, FadeTexturesSDL3, DrawSpriteFieldSDL3);
}
