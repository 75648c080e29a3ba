/*
 * Loads the images into a field, scatters records that borrow pointers to them, and blits those
 * records every frame. RunSpriteFieldSDL fixes the order: the images must be loaded before
 * scattering, which reads their sizes, and freed only after the last draw.
 */
#include "sides/sdl/sprites.h"

#include <cstdlib>

bool LoadSpriteImagesSDL(SpriteFieldSDL& field)
{
    for (int k = 0; k < kImageCount; ++k)
        field.images[k] = SDL_LoadBMP(kSpriteImageFiles[k]);
    for (SDL_Surface* image : field.images)
        if (!image)
            return false;
    return true;
}

void FreeSpriteImagesSDL(SpriteFieldSDL& field)
{
    // Runs after a partly failed load too; SDL_FreeSurface accepts null, and nulling each entry
    // makes a second call harmless.
    for (SDL_Surface*& image : field.images) {
        SDL_FreeSurface(image);
        image = nullptr;
    }
}

void PlaceSpriteSDL(SpriteRecordSDL& record, SDL_Surface* image, Sint16 x, Sint16 y)
{
    record.rect.x = x;
    record.rect.y = y;
    record.rect.w = static_cast<Uint16>(image->w);
    record.rect.h = static_cast<Uint16>(image->h);
    record.image = image;
}

void ScatterSpritesSDL(SpriteFieldSDL& field, int count)
{
    field.records.assign(static_cast<size_t>(count), SpriteRecordSDL());
    for (SpriteRecordSDL& record : field.records) {
        // Separate statements fix the order of the generator calls, which function arguments would
        // leave unspecified.
        SDL_Surface* image = field.images[std::rand() % kImageCount];
        const Sint16 x = static_cast<Sint16>(std::rand() % 700);
        const Sint16 y = static_cast<Sint16>(std::rand() % 500);
        PlaceSpriteSDL(record, image, x, y);
    }
}

void DrawSpritesSDL(SpriteRecordSDL* records, int count, SDL_Surface* screen)
{
    // SDL 1.2 writes the clipped rectangle back into the record, so the records cannot be const.
    for (int i = 0; i < count; ++i)
        SDL_UpperBlit(records[i].image, nullptr, screen, &records[i].rect);
}

void DrawSpriteFieldSDL(std::vector<SpriteRecordSDL>& records, SDL_Surface* screen, const FrameClockSDL&)
{
    DrawSpritesSDL(records.data(), static_cast<int>(records.size()), screen);
}

int SpritesSDL(const Trial& trial)
{
    return RunSpriteFieldSDL(trial, LeaveImagesAsLoaded, DrawSpriteFieldSDL);
}
