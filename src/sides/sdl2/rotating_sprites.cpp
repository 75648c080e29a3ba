#include "sides/sdl2/rotating_sprites.h"

bool DrawRotatedSpritesSDL2(SDL_Renderer* renderer, const std::vector<SpriteSDL2>& sprites, float angle)
{
    for (const SpriteSDL2& sprite : sprites) {
        // SDL2 turns clockwise for a positive angle; with no centre given,
        // about the middle of the rectangle.
        if (SDL_RenderCopyExF(renderer, sprite.texture, nullptr, &sprite.rect, -angle, nullptr, SDL_FLIP_NONE) != 0)
            return false;
    }
    return true;
}

int RotatingSpritesSDL2(const Trial& trial)
{
    return RunSpriteFieldSDL2(trial, LeaveTexturesAsLoaded,
                              [](SDL_Renderer* renderer, const std::vector<SpriteSDL2>& sprites, const FrameClockSDL2& clock) {
                                  return DrawRotatedSpritesSDL2(renderer, sprites,
                                                                RotationAngleAfterTicks(clock.ElapsedTicks()));
                              });
}
