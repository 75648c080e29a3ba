#pragma once

// The SDL2 side's sprite field: the same five images, loaded into textures
// before the timer, and the same random field, drawn with SDL_RenderCopy.
// The alpha-blended and rotating sprites reuse it with one change each.

#include "sides/sdl2/frame.h"
#include "sides/shared/random.h"

#include <vector>

struct SpriteSDL2 {
    SDL_Texture* texture;  // one of the field's, not owned
    SDL_FRect rect;        // top-left corner and the image's size
};

struct SpriteFieldSDL2 {
    SDL_Texture* textures[kImageCount] = {};
    std::vector<SpriteSDL2> sprites;
};

// Loads the five images as SDL_LoadBMP gives them into textures. Every load
// is attempted; false if any of them failed.
bool LoadSpriteTexturesSDL2(SDL_Renderer* renderer, SpriteFieldSDL2& field);

// Destroys whichever textures were made.
void FreeSpriteTexturesSDL2(SpriteFieldSDL2& field);

// A sprite showing a texture in full with its top-left corner at (x, y).
SpriteSDL2 PlaceSpriteSDL2(SDL_Texture* texture, float x, float y);

// Makes count sprites, each with a random image and position drawn as the
// SFML side draws them: image, then x in [0, 700], then y in [0, 500].
void ScatterSpritesSDL2(SpriteFieldSDL2& field, int count);

bool DrawSpritesSDL2(SDL_Renderer* renderer, const std::vector<SpriteSDL2>& sprites);

// The shape of every SDL2 sprite test: seeding, start, loading, preparing
// the textures, scattering, the timed loop and the clean-up.
// drawSprites(renderer, sprites, clock) draws one frame's workload.
template <typename PrepareTextures, typename DrawSprites>
int RunSpriteFieldSDL2(const Trial& trial, PrepareTextures prepareTextures, DrawSprites drawSprites)
{
    // A new field each second, as the SDL 1.2 side's.
    SeedGeneratorForTrial(trial);
    return RunInWindowSDL2([&](SDL_Renderer* renderer) {
        SpriteFieldSDL2 field;
        int result = kFailedTest;
        if (LoadSpriteTexturesSDL2(renderer, field)) {
            prepareTextures(field.textures);
            ScatterSpritesSDL2(field, trial.sprites);
            result = RunTimedLoopSDL2(renderer, trial, [&](const FrameClockSDL2& clock) {
                return drawSprites(renderer, field.sprites, clock);
            });
        }
        FreeSpriteTexturesSDL2(field);
        return result;
    });
}

// The plain sprite field: textures as loaded, sprites as placed. The other
// sprite tests swap one of these for their own.
inline void LeaveTexturesAsLoaded(SDL_Texture**) {}
bool DrawSpriteFieldSDL2(SDL_Renderer* renderer, const std::vector<SpriteSDL2>& sprites, const FrameClockSDL2& clock);

int SpritesSDL2(const Trial& trial = Trial());
