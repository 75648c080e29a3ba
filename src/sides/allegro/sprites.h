#pragma once

// The Allegro side's sprite field: the same five images, loaded as video
// bitmaps before the timer, and the same random field, drawn with
// al_draw_bitmap while bitmap drawing is held, Allegro's way of drawing many
// bitmaps. The alpha-blended and rotating sprites reuse it with their own
// drawing.

#include "sides/allegro/frame.h"
#include "sides/shared/random.h"

#include <vector>

struct SpriteAllegro {
    ALLEGRO_BITMAP* bitmap;  // one of the field's, not owned
    float x, y;              // top-left corner
};

struct SpriteFieldAllegro {
    ALLEGRO_BITMAP* bitmaps[kImageCount] = {};
    std::vector<SpriteAllegro> sprites;
};

// Loads the five images. Every load is attempted; false if any of them
// failed.
bool LoadSpriteBitmapsAllegro(SpriteFieldAllegro& field);

// Destroys whichever bitmaps were made.
void FreeSpriteBitmapsAllegro(SpriteFieldAllegro& field);

// Makes count sprites, each with a random image and position drawn as the
// SFML side draws them: image, then x in [0, 700], then y in [0, 500].
void ScatterSpritesAllegro(SpriteFieldAllegro& field, int count);

// Draws each sprite with drawOne(sprite), in array order, bitmap drawing
// held for the lot.
template <typename DrawOne>
bool DrawHeldAllegro(const std::vector<SpriteAllegro>& sprites, DrawOne drawOne)
{
    al_hold_bitmap_drawing(true);
    for (const SpriteAllegro& sprite : sprites)
        drawOne(sprite);
    al_hold_bitmap_drawing(false);
    return true;
}

bool DrawSpritesAllegro(const std::vector<SpriteAllegro>& sprites);

// The shape of every Allegro sprite test: seeding, start, loading,
// scattering, the timed loop and the clean-up. drawSprites(sprites, clock)
// draws one frame's workload.
template <typename DrawSprites>
int RunSpriteFieldAllegro(const Trial& trial, DrawSprites drawSprites)
{
    // A new field each second, as the SDL 1.2 side's.
    SeedGeneratorForTrial(trial);
    return RunInDisplayAllegro([&](const DisplayAllegro& display) {
        SpriteFieldAllegro field;
        int result = kFailedTest;
        if (LoadSpriteBitmapsAllegro(field)) {
            ScatterSpritesAllegro(field, trial.sprites);
            result = RunTimedLoopAllegro(display, trial,
                                         [&](const FrameClockAllegro& clock) { return drawSprites(field.sprites, clock); });
        }
        FreeSpriteBitmapsAllegro(field);
        return result;
    });
}

int SpritesAllegro(const Trial& trial = Trial());
