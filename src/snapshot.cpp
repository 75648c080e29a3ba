/*
 * Draws one frame of each workload through SDL, SFML or a separate SDL2 runner, then compares two
 * frames or lays them out in one sheet. Within this process, each library is set up, sprites are
 * built from the scene, and a drawing lambda goes to SnapSDL or SnapSFML, which draws, reads back
 * and presents in that order. Every frame lands in the Frames slot of its workload, whatever order
 * the workloads are drawn in. Failures return false with the reason in error.
 */
#include "snapshot.h"

#include "bench/alpha_sprites.h"
#include "bench/sdl2_side.h"
#include "bench/dynamic_text.h"
#include "bench/rotating_sprites.h"
#include "bench/static_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {
// The values index Frames and are therefore also the row numbers in ContactSheet.
enum Workload { kSprites, kAlphaSprites, kRotatingSprites, kStaticText, kDynamicText };
}  // namespace

// Reads raw pixel values from the surface's memory and lets SDL_GetRGB split them by the surface's
// own format, so the caller need not know the screen's depth.
sf::Image CaptureFrameSDL(SDL_Surface* screen)
{
    sf::Image image;
    image.create(static_cast<unsigned>(screen->w), static_cast<unsigned>(screen->h));
    SDL_LockSurface(screen);
    const int bpp = screen->format->BytesPerPixel;
    for (int y = 0; y < screen->h; ++y) {
        // Rows lie pitch bytes apart, which can be more than w * bpp because of padding.
        const Uint8* row = static_cast<const Uint8*>(screen->pixels) + y * screen->pitch;
        for (int x = 0; x < screen->w; ++x) {
            const Uint8* p = row + x * bpp;
            Uint32 value = 0;
            switch (bpp) {
            case 4: value = *reinterpret_cast<const Uint32*>(p); break;
            // No integer type is three bytes wide, so the bytes are joined with the first as the
            // lowest: 0x10, 0x20, 0x30 give 0x302010.
            case 3: value = p[0] | (p[1] << 8) | (p[2] << 16); break;
            case 2: value = *reinterpret_cast<const Uint16*>(p); break;
            default: value = *p; break;
            }
            Uint8 r, g, b;
            SDL_GetRGB(value, screen->format, &r, &g, &b);
            image.setPixel(static_cast<unsigned>(x), static_cast<unsigned>(y), sf::Color(r, g, b));
        }
    }
    SDL_UnlockSurface(screen);
    return image;
}

// Copies the window through a texture of the same size. Call it before the frame is displayed: the
// back buffer's contents are undefined after a swap.
sf::Image CaptureFrameSFML(sf::RenderWindow& window)
{
    sf::Texture texture;
    texture.create(window.getSize().x, window.getSize().y);
    texture.update(window);
    return texture.copyToImage();
}

namespace {

std::vector<SpriteRecordSDL> SceneRecordsSDL(const std::vector<ScenePlacement>& scene, SDL_Surface* const* images)
{
    std::vector<SpriteRecordSDL> records(scene.size());
    for (size_t i = 0; i < scene.size(); ++i)
        PlaceSpriteSDL(records[i], images[scene[i].image], static_cast<Sint16>(scene[i].x),
                       static_cast<Sint16>(scene[i].y));
    return records;
}

// The capture precedes SDL_Flip because with double buffering the screen may no longer hold the
// drawn frame afterwards.
template <typename DrawWorkload>
void SnapSDL(SDL_Surface* screen, sf::Image& frame, DrawWorkload drawWorkload)
{
    DrawFrameSDL(screen, drawWorkload);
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
        records = SceneRecordsSDL(scene, field.images);
        SnapSDL(screen, frames[kAlphaSprites], [&] { DrawSpritesSDL(records.data(), count, screen); });
    } else {
        error = "cannot load the sprite images image1.bmp to image5.bmp";
    }
    // Runs after a failed load too, and while SDL is still up.
    FreeSpriteImagesSDL(field);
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
        // SnapSDL returns nothing, so the drawing lambda hands its success out through this
        // variable.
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

template <typename DrawWorkload>
void SnapSFML(sf::RenderWindow& window, sf::Image& frame, DrawWorkload drawWorkload)
{
    DrawFrameSFML(window, drawWorkload);
    frame = CaptureFrameSFML(window);
    PresentSFML(window);
}

// An sf::Sprite keeps only a pointer to its texture, so field must outlive the returned sprites.
std::vector<sf::Sprite> SceneSpritesSFML(const std::vector<ScenePlacement>& scene, const SpriteFieldSFML& field)
{
    std::vector<sf::Sprite> sprites;
    for (const ScenePlacement& p : scene) {
        sprites.emplace_back(field.textures[p.image]);
        sprites.back().setPosition(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    return sprites;
}

}  // namespace

// The text pass is skipped when the sprite pass fails, so error keeps the first reason.
bool DrawSnapshotsSDL(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error)
{
    return DrawSpriteSnapshotsSDL(scene, frames, error) && DrawTextSnapshotsSDL(frames, error);
}

bool DrawSnapshotsSFML(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error)
{
    const int drawn = RunInWindowSFML([&](sf::RenderWindow& window) {
        SpriteFieldSFML field;
        if (!LoadSpriteTexturesSFML(field)) {
            error = "cannot load the sprite images image1.bmp to image5.bmp";
            return kFailedTest;
        }
        if (!CachedFont(kFontFile)) {
            error = std::string("cannot load the font ") + kFontFile;
            return kFailedTest;
        }
        std::vector<sf::Sprite> sprites = SceneSpritesSFML(scene, field);
        SnapSFML(window, frames[kSprites], [&] { DrawSpritesSFML(window, sprites); });

        for (sf::Sprite& sprite : sprites)
            FadeSpriteSFML(sprite);
        SnapSFML(window, frames[kAlphaSprites], [&] { DrawSpritesSFML(window, sprites); });

        // Fresh sprites, because the fade applied above would otherwise show in the rotated frame.
        sprites = SceneSpritesSFML(scene, field);
        for (sf::Sprite& sprite : sprites)
            PivotAboutMiddle(sprite);
        SnapSFML(window, frames[kRotatingSprites],
                 [&] { DrawRotatedSpritesSFML(window, sprites, kSnapshotAngle); });

        sf::Text text;
        SetUpTextSFML(text, kStaticLine);
        SnapSFML(window, frames[kStaticText], [&] { DrawStaticLinesSFML(window, text); });
        SnapSFML(window, frames[kDynamicText],
                 [&] { DrawDynamicLinesSFML(window, text, [] { return kSnapshotSeconds; }); });
        return 0;
    });
    // Both failures inside the callback set error, so an empty one means that the window did not
    // open. This relies on the caller passing error in empty.
    if (drawn != 0 && error.empty())
        error = "cannot open an SFML window: no X display";
    return drawn == 0;
}

// Compares red, green and blue but not alpha. Frames of unequal or zero size count as wholly
// different, which also avoids a division by zero.
FrameDifference CompareFrames(const sf::Image& a, const sf::Image& b)
{
    const sf::Vector2u size = a.getSize();
    if (size != b.getSize() || size.x == 0 || size.y == 0)
        return {1.0, 255.0};
    double differing = 0, total = 0;
    for (unsigned y = 0; y < size.y; ++y)
        for (unsigned x = 0; x < size.x; ++x) {
            const sf::Color p = a.getPixel(x, y), q = b.getPixel(x, y);
            const int dr = std::abs(p.r - q.r), dg = std::abs(p.g - q.g), db = std::abs(p.b - q.b);
            // The comparison adds 1 or 0. For (100, 100, 100) against (130, 100, 100) the largest
            // difference is 30, above 24, so the pixel counts, and total grows by 30 / 3 = 10. A
            // difference of exactly 24 does not count.
            differing += std::max({dr, dg, db}) > kDifferenceTolerance;
            total += (dr + dg + db) / 3.0;
        }
    const double pixels = static_cast<double>(size.x) * size.y;
    return {differing / pixels, total / pixels};
}

std::string DifferenceLine(const char* name, const FrameDifference& difference)
{
    char line[128];
    std::snprintf(line, sizeof line, "%s: differing=%.3f%% mean=%.3f", name, difference.differingShare * 100,
                  difference.meanDifference);
    return line;
}

bool DrawSnapshotsSDL2(Frames& frames, std::string& error)
{
    // mkdtemp writes the unique name over the X's, so this has to be a writable array.
    char directory[] = "/tmp/sdl-sfml-snapshot.XXXXXX";
    if (!mkdtemp(directory)) {
        error = "cannot make a directory for the SDL2 frames in /tmp";
        return false;
    }
    bool drawn = SaveSnapshotsInSdl2Runner(directory, error);
    // Visits every workload even after a failure: nothing more is loaded, so error keeps the first
    // reason, but each file is still removed, since rmdir takes only an empty directory.
    for (int w = 0; w < kWorkloadCount; ++w) {
        const std::string file = std::string(directory) + "/" + kWorkloadNames[w] + ".bmp";
        if (drawn && !frames[w].loadFromFile(file)) {
            error = "cannot read the SDL2 frame " + file;
            drawn = false;
        }
        std::remove(file.c_str());
    }
    rmdir(directory);
    return drawn;
}

// Frame w of column c starts c window widths from the left and w window heights from the top;
// whatever no frame covers stays black.
sf::Image ContactSheet(const std::vector<const Frames*>& columns)
{
    sf::Image sheet;
    sheet.create(static_cast<unsigned>(columns.size()) * kWindowWidth, kWorkloadCount * kWindowHeight,
                 sf::Color::Black);
    for (size_t column = 0; column < columns.size(); ++column)
        for (int w = 0; w < kWorkloadCount; ++w)
            sheet.copy((*columns[column])[w], static_cast<unsigned>(column * kWindowWidth),
                       static_cast<unsigned>(w * kWindowHeight));
    return sheet;
}
