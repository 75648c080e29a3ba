/*
 * Draws five pictures, one per workload, in a single display session and stores each in its slot
 * of the caller's frames. The bitmaps and the font are loaded first, the scene's placements become
 * sprites that borrow those bitmaps, and each workload is then drawn, read back and presented in
 * turn. The first failure stops the rest, and both resources are released before the display
 * closes.
 */
#include "sides/allegro/snapshot.h"

#include "sides/allegro/alpha_sprites.h"
#include "sides/allegro/dynamic_text.h"
#include "sides/allegro/rotating_sprites.h"
#include "sides/allegro/static_text.h"

namespace {

// Draws one frame, reads it back before it is presented, and shows it.
template <typename DrawWorkload>
bool SnapAllegro(const DisplayAllegro& display, Picture& frame, DrawWorkload drawWorkload)
{
    if (!DrawFrameAllegro(drawWorkload))
        return false;
    // The read-back must come before the flip, after which the back buffer's contents are no
    // longer guaranteed.
    frame = CaptureFrameAllegro(display.display);
    PresentAllegro(display);
    return !frame.rgb.empty();
}

}  // namespace

bool DrawSnapshotsAllegro(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error)
{
    // Set only once the body runs, which tells a display that never opened from a failure that
    // already has its own message.
    bool started = false;
    const int drawn = RunInDisplayAllegro([&](const DisplayAllegro& display) {
        started = true;
        SpriteFieldAllegro field;
        int result = kFailedTest;
        ALLEGRO_FONT* font = nullptr;
        if (!LoadSpriteBitmapsAllegro(field)) {
            error = "cannot load the sprite images image1.bmp to image5.bmp";
        } else if (!(font = LoadFontAllegro())) {
            error = std::string("cannot load the font ") + kFontFile;
        } else {
            std::vector<SpriteAllegro> sprites;
            for (const ScenePlacement& p : scene)
                sprites.push_back({field.bitmaps[p.image], static_cast<float>(p.x), static_cast<float>(p.y)});
            // The chain stops at the first frame that fails; pictures stored before it stay
            // filled.
            const bool snapped =
                SnapAllegro(display, frames[kSprites], [&] { return DrawSpritesAllegro(sprites); }) &&
                SnapAllegro(display, frames[kAlphaSprites], [&] { return DrawFadedSpritesAllegro(sprites); }) &&
                SnapAllegro(display, frames[kRotatingSprites],
                            [&] { return DrawRotatedSpritesAllegro(sprites, kSnapshotAngle); }) &&
                SnapAllegro(display, frames[kStaticText], [&] { return DrawStaticLinesAllegro(font); }) &&
                SnapAllegro(display, frames[kDynamicText],
                            [&] { return DrawDynamicLinesAllegro(font, [] { return kSnapshotSeconds; }); });
            if (snapped)
                result = 0;
            else
                error = "cannot read a frame back from the Allegro display";
        }
        // Reached after a failed load too, so the font may still be null here.
        if (font)
            al_destroy_font(font);
        FreeSpriteBitmapsAllegro(field);
        return result;
    });
    if (!started)
        error = "cannot open an Allegro display: no X display";
    return started && drawn == 0;
}
