/*
 * Draws the sprite field with its sprites turning, at an angle that follows the time since the
 * loop's start and not the number of frames, so a slow side turns as fast as a quick one. The
 * angle is worked out once per frame and shared by the whole field. SDL needs a new rotated
 * surface per sprite and frame, while SFML keeps its textures and changes the sprite's transform.
 */
#include "bench/rotating_sprites.h"

#include <SDL_rotozoom.h>

float RotationAngleSDL(Uint32 elapsedMilliseconds)
{
    return RotationAngleAfterTicks(elapsedMilliseconds);
}

float RotationAngleSFML(float elapsedSeconds)
{
    // 100 degrees per second: 1.5 seconds give 150. The angle is not wrapped at 360.
    return static_cast<float>(elapsedSeconds * 100.0);
}

void DrawRotatedSpritesSDL(SpriteRecordSDL* records, int count, SDL_Surface* screen, float angle)
{
    for (int i = 0; i < count; ++i) {
        SpriteRecordSDL& record = records[i];
        SDL_Surface* rotated = rotozoomSurface(record.image, angle, 1.0, SMOOTHING_OFF);
        if (!rotated)
            continue;
        record.rect.w = static_cast<Uint16>(rotated->w);
        record.rect.h = static_cast<Uint16>(rotated->h);
        SDL_UpperBlit(rotated, nullptr, screen, &record.rect);
        // The rotated surface is new and belongs to this loop; kept, it would leak once per sprite
        // and frame.
        SDL_FreeSurface(rotated);
    }
}

void PivotAboutMiddle(sf::Sprite& sprite)
{
    // Runs before any rotation, while the bounds still have the plain image's size: a 64 by 32
    // image placed at (100, 50) gets origin (32, 16) and position (132, 66). A second call would
    // shift it again.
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

int RotatingSpritesSDL(const Trial& trial)
{
    return RunSpriteFieldSDL(trial, LeaveImagesAsLoaded,
                             [](std::vector<SpriteRecordSDL>& records, SDL_Surface* screen, Uint32 start) {
                                 DrawRotatedSpritesSDL(records.data(), static_cast<int>(records.size()), screen,
                                                       RotationAngleSDL(SDL_GetTicks() - start));
                             });
}

int RotatingSpritesSFML(const Trial& trial)
{
    return RunSpriteFieldSFML(trial, PivotAboutMiddle,
                              [](sf::RenderWindow& window, std::vector<sf::Sprite>& sprites, const sf::Clock& clock) {
                                  DrawRotatedSpritesSFML(window, sprites,
                                                         RotationAngleSFML(clock.getElapsedTime().asSeconds()));
                              });
}
