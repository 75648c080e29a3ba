/*
 * Turns each sprite by making a new rotated surface for every blit, all at the angle computed from
 * one reading of the frame's clock. Each copy is made from the loaded image, so rounding does not
 * build up from frame to frame.
 */
#include "sides/sdl/rotating_sprites.h"

#include <SDL_rotozoom.h>

float RotationAngleSDL(Uint32 elapsedMilliseconds)
{
    return RotationAngleAfterTicks(elapsedMilliseconds);
}

// The box's corner, not the sprite's middle, stays put: a 100 by 100 image at 45 degrees needs a
// box about 141 pixels a side, so its middle shifts.
void DrawRotatedSpritesSDL(SpriteRecordSDL* records, int count, SDL_Surface* screen, float angle)
{
    for (int i = 0; i < count; ++i) {
        SpriteRecordSDL& record = records[i];
        SDL_Surface* rotated = rotozoomSurface(record.image, angle, 1.0, SMOOTHING_OFF);
        if (!rotated)
            continue;
        record.rect.w = static_cast<Uint16>(rotated->w);
        record.rect.h = static_cast<Uint16>(rotated->h);
        // The blit stores the clipped rectangle in the record, so the size set above can shrink
        // for a sprite that crosses the screen's edge.
        SDL_UpperBlit(rotated, nullptr, screen, &record.rect);
        SDL_FreeSurface(rotated);
    }
}

int RotatingSpritesSDL(const Trial& trial)
{
    return RunSpriteFieldSDL(trial, LeaveImagesAsLoaded,
                             [](std::vector<SpriteRecordSDL>& records, SDL_Surface* screen, const FrameClockSDL& clock) {
                                 DrawRotatedSpritesSDL(records.data(), static_cast<int>(records.size()), screen,
                                                       RotationAngleSDL(clock.ElapsedTicks()));
                             });
}
