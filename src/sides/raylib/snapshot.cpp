/*
 * Draws the five workloads once each in a single window and stores their pixels in frames. The
 * text tests' set-up supplies the window and the font, and the sprite textures are loaded and
 * freed inside it. The first failure stops the remaining snapshots, and the clean-up still runs.
 */
#include "sides/raylib/snapshot.h"

#include "sides/raylib/alpha_sprites.h"
#include "sides/raylib/dynamic_text.h"
#include "sides/raylib/log.h"
#include "sides/raylib/rotating_sprites.h"
#include "sides/raylib/static_text.h"
#include "sides/shared/workloads.h"

namespace {

// Each sprite gets a copy of the texture's handle, not of its pixels, so the result can be drawn
// only until the field's textures are freed.
std::vector<SpriteRaylib> SceneSpritesRaylib(const std::vector<ScenePlacement>& scene, const Texture2D* textures)
{
    std::vector<SpriteRaylib> sprites;
    for (const ScenePlacement& p : scene)
        sprites.push_back({textures[p.image], p.x, p.y});
    return sprites;
}

// Draws one frame and reads it back before it is presented.
template <typename DrawWorkload>
bool Snap(Picture& frame, DrawWorkload drawWorkload)
{
    DrawFrameRaylib(drawWorkload);
    frame = CaptureFrameRaylib();
    // Presented even when the capture came back empty, so that the BeginDrawing of DrawFrameRaylib
    // is matched by its EndDrawing.
    PresentRaylib();
    return !frame.rgb.empty();
}

bool SnapSprites(const std::vector<ScenePlacement>& scene, Frames& frames)
{
    SpriteFieldRaylib field;
    bool drawn = LoadSpriteTexturesRaylib(field);
    if (drawn) {
        const std::vector<SpriteRaylib> sprites = SceneSpritesRaylib(scene, field.textures);
        drawn = Snap(frames[kSprites], [&] { DrawSpritesRaylib(sprites, WHITE); }) &&
                Snap(frames[kAlphaSprites], [&] { DrawSpritesRaylib(sprites, kFadeTintRaylib); }) &&
                Snap(frames[kRotatingSprites], [&] { DrawRotatedSpritesRaylib(sprites, kSnapshotAngle); });
    }
    // Runs after a failed load too, to release the textures made before the failure.
    FreeSpriteTexturesRaylib(field);
    return drawn;
}

}  // namespace

bool DrawSnapshotsRaylib(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error)
{
    constexpr int kDrawn = 0;  // a result RunTextRaylib never gives for a failure
    const int result = RunTextRaylib([&](const Font& font) {
        const bool drawn = SnapSprites(scene, frames) &&
                           Snap(frames[kStaticText], [&] { DrawStaticLinesRaylib(font); }) &&
                           Snap(frames[kDynamicText],
                                [&] { DrawDynamicLinesRaylib(font, [] { return kSnapshotSeconds; }); });
        return drawn ? kDrawn : kFailedTest;
    });
    // The bracketed text is the last message of warning level or above, and is empty if raylib
    // logged none.
    if (result != kDrawn)
        error = "cannot draw the snapshots through raylib (" + LastLogRaylib() + ")";
    return result == kDrawn;
}
