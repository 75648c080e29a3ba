#pragma once

// The SDL3 side's sprite field: the five images loaded into textures before
// the timer, the same random field, each sprite drawn with
// SDL_RenderTexture. The alpha-blended and rotating sprites reuse it with
// one change each.

#include "sides/sdl3/frame.h"
#include "sides/shared/random.h"

#include <vector>

struct SpriteSDL3 {
    SDL_Texture* texture;  // one of the field's, not owned
    SDL_FRect rect;        // top-left corner and the image's size
};

struct SpriteFieldSDL3 {
    SDL_Texture* textures[kImageCount] = {};
    std::vector<SpriteSDL3> sprites;
};

// Loads the five images as SDL_LoadBMP gives them into textures. Every load
// is attempted; false if any of them failed.
bool LoadSpriteTexturesSDL3(SDL_Renderer* renderer, SpriteFieldSDL3& field);

// Destroys whichever textures were made.
void FreeSpriteTexturesSDL3(SpriteFieldSDL3& field);

// A sprite showing a texture in full with its top-left corner at (x, y).
SpriteSDL3 PlaceSpriteSDL3(SDL_Texture* texture, float x, float y);

// Makes count sprites from the generator, as every side draws them.
void ScatterSpritesSDL3(SpriteFieldSDL3& field, int count);

bool DrawSpritesSDL3(SDL_Renderer* renderer, const std::vector<SpriteSDL3>& sprites);

// The shape of every SDL3 sprite test: seeding, the renderer, loading,
// preparing the textures, scattering, the timed loop and the clean-up.
// drawSprites(renderer, sprites, clock) draws one frame's workload.
template <typename PrepareTextures, typename DrawSprites>
int RunSpriteFieldSDL3(const Trial& trial, PrepareTextures prepareTextures, DrawSprites drawSprites)
{
    SeedGeneratorForTrial(trial);
    return RunOpened(OpenSDL3, CloseSDL3, [&](const RendererSDL3& opened) {
        SpriteFieldSDL3 field;
        int result = kFailedTest;
        if (LoadSpriteTexturesSDL3(opened.renderer, field)) {
            prepareTextures(field.textures);
            ScatterSpritesSDL3(field, trial.sprites);
            result = RunTimedLoopSDL3(opened.renderer, trial, [&](const FrameClockSDL3& clock) {
                return drawSprites(opened.renderer, field.sprites, clock);
            });
        }
        FreeSpriteTexturesSDL3(field);
        return result;
    });
}

inline void LeaveTexturesAsLoadedSDL3(SDL_Texture**) {}
bool DrawSpriteFieldSDL3(SDL_Renderer* renderer, const std::vector<SpriteSDL3>& sprites, const FrameClockSDL3& clock);

int SpritesSDL3(const Trial& trial = Trial());
