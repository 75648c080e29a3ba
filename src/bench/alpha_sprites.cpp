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

int AlphaSpritesSDL()
{
    return RunSpriteFieldSDL(SetImagesAlphaSDL, DrawSpriteFieldSDL);
}

int AlphaSpritesSFML()
{
    return RunSpriteFieldSFML(FadeSpriteSFML, DrawSpriteFieldSFML);
}
