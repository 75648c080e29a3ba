#pragma once

// The SDL side's sprite field: 2000 sprites (or as many as the trial asks
// for), each showing one of five images at a fixed random position, blitted
// in array order. The sprites test draws it as it is; the alpha-blended and
// rotating sprites tests reuse it with one change each.

#include "sides/sdl/frame.h"
#include "sides/shared/random.h"

#include <vector>

struct SpriteRecordSDL {
    SDL_Rect rect;       // x, y: the sprite's top-left corner on the screen
    SDL_Surface* image;  // one of the field's images, not owned
};

struct SpriteFieldSDL {
    SDL_Surface* images[kImageCount] = {};
    std::vector<SpriteRecordSDL> records;
};

// Loads the five images as SDL_LoadBMP gives them. Every load is attempted
// before any result is examined; false if any of them failed.
bool LoadSpriteImagesSDL(SpriteFieldSDL& field);

// Frees whichever images were loaded.
void FreeSpriteImagesSDL(SpriteFieldSDL& field);

// Sets a record to show an image in full with its top-left corner at (x, y).
void PlaceSpriteSDL(SpriteRecordSDL& record, SDL_Surface* image, Sint16 x, Sint16 y);

// Makes count records, each with a random image and position, three
// generator calls per record: image, x, y.
void ScatterSpritesSDL(SpriteFieldSDL& field, int count);

// Blits each record's image, as loaded, with its top-left corner at (x, y).
void DrawSpritesSDL(SpriteRecordSDL* records, int count, SDL_Surface* screen);

// The shape of every SDL sprite test: seeding, start, loading, preparing the
// images, scattering, the timed loop and the clean-up. drawRecords(records,
// screen, clock) draws one frame's workload.
template <typename PrepareImages, typename DrawRecords>
int RunSpriteFieldSDL(const Trial& trial, PrepareImages prepareImages, DrawRecords drawRecords)
{
    SeedGeneratorForTrial(trial);
    SDL_Surface* screen = StartSDL();
    if (!screen)
        return kFailedTest;

    SpriteFieldSDL field;
    int result = kFailedTest;
    if (LoadSpriteImagesSDL(field)) {
        prepareImages(field.images);
        ScatterSpritesSDL(field, trial.sprites);
        result = RunTimedLoopSDL(screen, trial, [&](const FrameClockSDL& clock) {
            drawRecords(field.records, screen, clock);
        });
    }
    FreeSpriteImagesSDL(field);
    SDL_Quit();
    return result;
}

// The plain sprite field: images as loaded, records as placed, drawn as they
// are. The other sprite tests swap one of these for their own.
inline void LeaveImagesAsLoaded(SDL_Surface**) {}
void DrawSpriteFieldSDL(std::vector<SpriteRecordSDL>& records, SDL_Surface* screen, const FrameClockSDL& clock);

int SpritesSDL(const Trial& trial = Trial());
