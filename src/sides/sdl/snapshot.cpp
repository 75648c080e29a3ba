/*
 * Draws the five workload pictures in two separate SDL sessions, sprites first and text second,
 * and skips the text when the sprites fail. Every picture goes through one helper that draws,
 * reads the screen back and then flips it. Scene placements become sprite records that point at
 * the loaded images, so the records must not be drawn once the images are freed.
 */
#include "sides/sdl/snapshot.h"

#include "sides/sdl/alpha_sprites.h"
#include "sides/sdl/dynamic_text.h"
#include "sides/sdl/rotating_sprites.h"
#include "sides/sdl/static_text.h"

namespace {

// The images must hold an entry for each placement's image index, and positions must fit in 16
// signed bits, as SDL 1.2 rectangles store them.
std::vector<SpriteRecordSDL> SceneRecordsSDL(const std::vector<ScenePlacement>& scene, SDL_Surface* const* images)
{
    std::vector<SpriteRecordSDL> records(scene.size());
    for (size_t i = 0; i < scene.size(); ++i)
        PlaceSpriteSDL(records[i], images[scene[i].image], static_cast<Sint16>(scene[i].x),
                       static_cast<Sint16>(scene[i].y));
    return records;
}

// The drawing's result is dropped here, so a caller that needs it has to keep it itself.
template <typename DrawWorkload>
void SnapSDL(SDL_Surface* screen, Picture& frame, DrawWorkload drawWorkload)
{
    DrawFrameSDL(screen, drawWorkload);
    // Read before the flip: on a double-buffered screen the surface may hold another buffer's
    // contents afterwards.
    frame = CaptureFrameSDL(screen);
    SDL_Flip(screen);
}

bool DrawSpriteSnapshotsSDL(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error)
{
    SDL_Surface* screen = StartSDL();
    if (!screen) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    SpriteFieldSDL field;
    const bool loaded = LoadSpriteImagesSDL(field);
    if (loaded) {
        const int count = static_cast<int>(scene.size());
        std::vector<SpriteRecordSDL> records = SceneRecordsSDL(scene, field.images);
        SnapSDL(screen, frames[kSprites], [&] { DrawSpritesSDL(records.data(), count, screen); });
        SnapSDL(screen, frames[kRotatingSprites],
                [&] { DrawRotatedSpritesSDL(records.data(), count, screen, kSnapshotAngle); });
        // Per-surface alpha stays on the images, so they are faded last.
        SetImagesAlphaSDL(field.images);
        // The rotated drawing left its bounding-box sizes in the records, so they are rebuilt from
        // the scene.
        records = SceneRecordsSDL(scene, field.images);
        SnapSDL(screen, frames[kAlphaSprites], [&] { DrawSpritesSDL(records.data(), count, screen); });
    } else {
        error = "cannot load the sprite images image1.bmp to image5.bmp";
    }
    FreeSpriteImagesSDL(field);
    // The screen belongs to SDL and goes with SDL_Quit, so it is not freed on its own; the images
    // are released first.
    SDL_Quit();
    return loaded;
}

bool DrawTextSnapshotsSDL(Frames& frames, std::string& error)
{
    constexpr int kDrawn = 0;  // a result RunTextSDL never gives for a failure
    const int result = RunTextSDL([&](TTF_Font* font, SDL_Surface* screen) {
        SDL_Surface* line = TTF_RenderText_Blended(font, kStaticLine, kTextColourSDL);
        if (!line)
            return kFailedTest;
        SDL_Rect rect = {0, 0, static_cast<Uint16>(line->w), static_cast<Uint16>(line->h)};
        SnapSDL(screen, frames[kStaticText], [&] { DrawStaticLinesSDL(line, screen, rect); });
        SDL_FreeSurface(line);
        // Carries the drawing's result out past SnapSDL: when a line cannot be rendered, a picture
        // is still captured but the result is a failure.
        bool rendered = false;
        SnapSDL(screen, frames[kDynamicText], [&] {
            rendered = DrawDynamicLinesSDL(font, screen, [] { return kSnapshotSeconds; });
        });
        return rendered ? kDrawn : kFailedTest;
    });
    if (result != kDrawn)
        error = std::string("cannot draw text through SDL_ttf with ") + kFontFile;
    return result == kDrawn;
}

}  // namespace

bool DrawSnapshotsSDL(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error)
{
    return DrawSpriteSnapshotsSDL(scene, frames, error) && DrawTextSnapshotsSDL(frames, error);
}
