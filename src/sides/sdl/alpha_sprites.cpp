/*
 * Sets the opacity on the images themselves, so the sprite field's own drawing is reused as it is.
 */
#include "sides/sdl/alpha_sprites.h"

void SetImagesAlphaSDL(SDL_Surface** images)
{
    for (int k = 0; k < kImageCount; ++k)
        SDL_SetAlpha(images[k], SDL_SRCALPHA, kSpriteOpacity);
}

int AlphaSpritesSDL(const Trial& trial)
{
    return RunSpriteFieldSDL(trial, SetImagesAlphaSDL, DrawSpriteFieldSDL);
}
