/*
 * Draws one frame of each of the five workloads from a fixed scene, within a single RunTextSDL3
 * session, and keeps each as a picture in frames. The three sprite workloads come first and share
 * one set of textures; the two text workloads follow with the session's font and engine. The first
 * failure skips the remaining frames, while the textures and text objects made so far are still
 * released.
 */
#include "sides/sdl3/snapshot.h"

#include "sides/sdl3/alpha_sprites.h"
#include "sides/sdl3/dynamic_text.h"
#include "sides/sdl3/rotating_sprites.h"
#include "sides/sdl3/static_text.h"
#include "sides/shared/workloads.h"

namespace {

std::vector<SpriteSDL3> SceneSpritesSDL3(const std::vector<ScenePlacement>& scene, SDL_Texture* const* textures)
{
    std::vector<SpriteSDL3> sprites;
    // p.image is used as an index unchecked, so the scene must keep it within the kImageCount
    // textures.
    for (const ScenePlacement& p : scene)
        sprites.push_back(PlaceSpriteSDL3(textures[p.image], static_cast<float>(p.x), static_cast<float>(p.y)));
    return sprites;
}

// Draws one frame and reads it back before it is presented.
template <typename DrawWorkload>
bool Snap(SDL_Renderer* renderer, Picture& frame, DrawWorkload drawWorkload)
{
    if (!DrawFrameSDL3(renderer, drawWorkload))
        return false;
    // SDL leaves the back buffer's contents undefined after a present, so the order of these two
    // steps matters. An empty picture counts as a failure.
    frame = CaptureFrameSDL3(renderer);
    PresentSDL3(renderer);
    return !frame.rgb.empty();
}

bool SnapSprites(SDL_Renderer* renderer, const std::vector<ScenePlacement>& scene, Frames& frames)
{
    SpriteFieldSDL3 field;
    bool drawn = LoadSpriteTexturesSDL3(renderer, field);
    if (drawn) {
        const std::vector<SpriteSDL3> sprites = SceneSpritesSDL3(scene, field.textures);
        drawn = Snap(renderer, frames[kSprites], [&] { return DrawSpritesSDL3(renderer, sprites); }) &&
                Snap(renderer, frames[kRotatingSprites],
                     [&] { return DrawRotatedSpritesSDL3(renderer, sprites, kSnapshotAngle); });
        // The fade stays on the textures, so they are faded last.
        FadeTexturesSDL3(field.textures);
        // The sprites hold pointers to the textures, so the same list shows the fade without being
        // rebuilt.
        drawn = drawn && Snap(renderer, frames[kAlphaSprites], [&] { return DrawSpritesSDL3(renderer, sprites); });
    }
    // Runs after a failed load too, since some of the textures may exist by then.
    FreeSpriteTexturesSDL3(field);
    return drawn;
}

}  // namespace

bool DrawSnapshotsSDL3(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error)
{
    constexpr int kDrawn = 0;  // a result RunTextSDL3 never gives for a failure
    const int result = RunTextSDL3([&](const TextBlockSDL3& block) {
        bool drawn = SnapSprites(block.renderer, scene, frames);
        TTF_Text* line = drawn ? MakeTextSDL3(block, kStaticLine) : nullptr;
        TTF_Text* dynamic = line ? MakeTextSDL3(block, "") : nullptr;
        drawn = dynamic && Snap(block.renderer, frames[kStaticText], [&] { return DrawStaticLinesSDL3(line); }) &&
                Snap(block.renderer, frames[kDynamicText],
                     [&] { return DrawDynamicLinesSDL3(dynamic, [] { return kSnapshotSeconds; }); });
        // Both texts go before the body returns, because RunTextSDL3 destroys their engine right
        // after it.
        Release(dynamic, TTF_DestroyText);
        Release(line, TTF_DestroyText);
        return drawn ? kDrawn : kFailedTest;
    });
    if (result != kDrawn)
        error = std::string("cannot draw the snapshots through SDL3 (") + SDL_GetError() + ")";
    return result == kDrawn;
}
