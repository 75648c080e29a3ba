#pragma once

// The raylib side's sprite field: the five images loaded into textures
// before the timer, the same random field, each sprite drawn with
// DrawTexture. The alpha-blended and rotating sprites reuse it with one
// change each.

#include "sides/raylib/frame.h"
#include "sides/shared/random.h"

#include <vector>

struct SpriteRaylib {
    Texture2D texture;  // one of the field's, not owned
    // Its top-left corner in whole pixels, where DrawTexture takes it: as
    // SDL 1.2's rectangle, the field's position truncated.
    int x, y;
};

struct SpriteFieldRaylib {
    Texture2D textures[kImageCount] = {};
    std::vector<SpriteRaylib> sprites;
};

// Loads the five images into textures, sampled at the nearest texel, as the
// SDL sides sample theirs (raylib's default too). Every load is attempted;
// false if any of them failed.
bool LoadSpriteTexturesRaylib(SpriteFieldRaylib& field);

// Unloads whichever textures were made.
void FreeSpriteTexturesRaylib(SpriteFieldRaylib& field);

// Makes count sprites from the generator, as every side draws them.
void ScatterSpritesRaylib(SpriteFieldRaylib& field, int count);

// Each sprite drawn whole at its corner, tinted by tint (white: as loaded)
// in raylib's default blend, alpha blending.
void DrawSpritesRaylib(const std::vector<SpriteRaylib>& sprites, Color tint);

// The shape of every raylib sprite test: seeding, the window, loading,
// scattering, the timed loop and the clean-up. drawSprites(sprites, clock)
// draws one frame's workload.
template <typename DrawSprites>
int RunSpriteFieldRaylib(const Trial& trial, DrawSprites drawSprites)
{
    SeedGeneratorForTrial(trial);
    return RunOpened(OpenRaylib, CloseRaylib, [&](const WindowRaylib&) {
        SpriteFieldRaylib field;
        int result = kFailedTest;
        if (LoadSpriteTexturesRaylib(field)) {
            ScatterSpritesRaylib(field, trial.sprites);
            result = RunTimedLoopRaylib(
                trial, [&](const FrameClockRaylib& clock) { drawSprites(field.sprites, clock); });
        }
        FreeSpriteTexturesRaylib(field);
        return result;
    });
}

int SpritesRaylib(const Trial& trial = Trial());
