/*
 * Fades through the sprite's colour: white leaves the image's own colours unchanged.
 */
#include "sides/sfml/alpha_sprites.h"

void FadeSpriteSFML(sf::Sprite& sprite)
{
    sprite.setColor(sf::Color(255, 255, 255, kSpriteOpacity));
}

int AlphaSpritesSFML(const Trial& trial)
{
    return RunSpriteFieldSFML(trial, FadeSpriteSFML, DrawSpriteFieldSFML);
}
