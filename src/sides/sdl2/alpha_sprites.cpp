/*
 * Sets opacity on the textures once, before the loop, so the plain sprite drawing is reused
 * unchanged for each frame.
 */
#include "sides/sdl2/alpha_sprites.h"

void FadeTexturesSDL2(SDL_Texture** textures)
{
    for (int k = 0; k < kImageCount; ++k) {
        SDL_SetTextureBlendMode(textures[k], SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(textures[k], kSpriteOpacity);
    }
}

int AlphaSpritesSDL2(const Trial& trial)
{
    return RunSpriteFieldSDL2(trial, FadeTexturesSDL2, DrawSpriteFieldSDL2);
}
