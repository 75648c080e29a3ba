/*
 * Draws one frame of each of the five workloads from a fixed scene and keeps its pixels in that
 * workload's slot of frames. Everything runs inside RunTextSDL2, so a single window and font serve
 * sprites and text alike. The flag drawn carries the first failure forward: later frames are
 * skipped, while the clean-up still runs.
 */
#include "sides/sdl2/snapshot.h"

#include "sides/sdl2/alpha_sprites.h"
#include "sides/sdl2/dynamic_text.h"
#include "sides/sdl2/rotating_sprites.h"
#include "sides/sdl2/static_text.h"
#include "sides/shared/workloads.h"

namespace {

// The sprites borrow the textures, so they must not be drawn once the field's textures are freed.
std::vector<SpriteSDL2> SceneSpritesSDL2(const std::vector<ScenePlacement>& scene, SDL_Texture* const* textures)
{
    std::vector<SpriteSDL2> sprites;
    for (const ScenePlacement& p : scene)
        sprites.push_back(PlaceSpriteSDL2(textures[p.image], static_cast<float>(p.x), static_cast<float>(p.y)));
    return sprites;
}

// Draws one frame and reads it back before it is presented.
template <typename DrawWorkload>
bool Snap(SDL_Renderer* renderer, Picture& frame, DrawWorkload drawWorkload)
{
    if (!DrawFrameSDL2(renderer, drawWorkload))
        return false;
    frame = CaptureFrameSDL2(renderer);
    PresentSDL2(renderer);
    // A failed capture leaves an empty picture, which counts as a failed frame although the
    // drawing itself succeeded.
    return !frame.rgb.empty();
}

}  // namespace

bool DrawSnapshotsSDL2(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error)
{
    constexpr int kDrawn = 0;  // a result RunTextSDL2 never gives for a failure
    // The body's result is the only way out of RunTextSDL2, so success needs a value distinct from
    // kFailedTest, which also stands for a window or font that could not be opened.
    const int result = RunTextSDL2([&](TTF_Font* font, SDL_Renderer* renderer) {
        SpriteFieldSDL2 field;
        bool drawn = LoadSpriteTexturesSDL2(renderer, field);
        if (drawn) {
            const std::vector<SpriteSDL2> sprites = SceneSpritesSDL2(scene, field.textures);
            drawn = Snap(renderer, frames[kSprites], [&] { return DrawSpritesSDL2(renderer, sprites); }) &&
                    Snap(renderer, frames[kRotatingSprites],
                         [&] { return DrawRotatedSpritesSDL2(renderer, sprites, kSnapshotAngle); });
            // The fade stays on the textures, so they are faded last.
            FadeTexturesSDL2(field.textures);
            // The same sprites and drawing as the plain frame; only the state of the textures
            // differs.
            drawn = drawn && Snap(renderer, frames[kAlphaSprites], [&] { return DrawSpritesSDL2(renderer, sprites); });
        }
        // Runs after a partial load too, when some textures may still be null.
        FreeSpriteTexturesSDL2(field);
        SDL_Texture* line = drawn ? RenderTextLineSDL2(renderer, font, kStaticLine) : nullptr;
        // A null line fails here without drawing. The dynamic lines get a constant time in place
        // of a clock, so their text is the same on each run.
        drawn = line && Snap(renderer, frames[kStaticText], [&] { return DrawStaticLinesSDL2(renderer, line); }) &&
                Snap(renderer, frames[kDynamicText],
                     [&] { return DrawDynamicLinesSDL2(renderer, font, [] { return kSnapshotSeconds; }); });
        if (line)
            SDL_DestroyTexture(line);
        return drawn ? kDrawn : kFailedTest;
    });
    if (result != kDrawn)
        error = std::string("cannot draw the snapshots through SDL2 (") + SDL_GetError() + ")";
    return result == kDrawn;
}
