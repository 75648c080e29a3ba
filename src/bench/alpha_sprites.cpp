/*
 * Reuses the plain sprite field and its drawing functions, and only passes in a different
 * preparation step: SDL sets the opacity on the shared images, SFML on a sprite's colour.
 */
#include "bench/alpha_sprites.h"

void SetImagesAlphaSDL(SDL_Surface** images)
{
    for (int k = 0; k < kImageCount; ++k)
        SDL_SetAlpha(images[k], SDL_SRCALPHA, kSpriteOpacity);
}

void FadeSpriteSFML(sf::Sprite& sprite)
{
    sprite.setColor(sf::Color(255, 255, 255, kSpriteOpacity));
}

int AlphaSpritesSDL(const Trial& trial)
{
    return RunSpriteFieldSDL(trial, SetImagesAlphaSDL, DrawSpriteFieldSDL);
}

int AlphaSpritesSFML(const Trial& trial)
{
    return RunSpriteFieldSFML(trial, FadeSpriteSFML, DrawSpriteFieldSFML);
}
