#include "sides/sdl3/rotating_sprites.h"

bool DrawRotatedSpritesSDL3(SDL_Renderer* renderer, const std::vector<SpriteSDL3>& sprites, float angle)
{
    for (const SpriteSDL3& sprite : sprites) {
        // SDL3 turns clockwise for a positive angle, so the angle is given
        // negated; with no centre given, about the middle of the rectangle.
        if (!SDL_RenderTextureRotated(renderer, sprite.texture, nullptr, &sprite.rect, -angle, nullptr, SDL_FLIP_NONE))
            return false;
    }
    return true;
}

int RotatingSpritesSDL3(const Trial& trial)
{
    return RunSpriteFieldSDL3(trial, LeaveTexturesAsLoadedSDL3,
                              [](SDL_Renderer* renderer, const std::vector<SpriteSDL3>& sprites, const FrameClockSDL3& clock) {
                                  return DrawRotatedSpritesSDL3(renderer, sprites,
                                                                RotationAngleAfterTicks(clock.ElapsedTicks()));
                              });
}
