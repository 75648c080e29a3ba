#include "sides/sfml/rotating_sprites.h"

float RotationAngleSFML(float elapsedSeconds)
{
    return static_cast<float>(elapsedSeconds * 100.0);
}

void PivotAboutMiddle(sf::Sprite& sprite)
{
    const sf::FloatRect bounds = sprite.getGlobalBounds();
    const sf::Vector2f middle(bounds.width * 0.5f, bounds.height * 0.5f);
    // SFML 2.5 puts the origin, not the image's corner, at the position:
    // moving the position with it keeps the image where it was placed.
    sprite.setOrigin(middle);
    sprite.move(middle);
}

void DrawRotatedSpritesSFML(sf::RenderWindow& window, std::vector<sf::Sprite>& sprites, float angle)
{
    for (sf::Sprite& sprite : sprites) {
        // A positive angle turns an SFML 2.5 sprite clockwise on screen;
        // SDL_gfx turns counter-clockwise.
        sprite.setRotation(-angle);
        window.draw(sprite);
    }
}

int RotatingSpritesSFML(const Trial& trial)
{
    return RunSpriteFieldSFML(trial, PivotAboutMiddle,
                              [](sf::RenderWindow& window, std::vector<sf::Sprite>& sprites, const FrameClockSFML& clock) {
                                  DrawRotatedSpritesSFML(window, sprites,
                                                         RotationAngleSFML(clock.ElapsedSeconds()));
                              });
}
