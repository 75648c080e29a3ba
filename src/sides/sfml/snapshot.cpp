/*
 * Draws the workloads one after another in a single window and reads each frame back as a picture.
 * Textures and font are loaded before the first frame, so a missing file fails the call early. The
 * sprite list and the text object are reused from one workload to the next, so the order of the
 * steps matters.
 */
#include "sides/sfml/snapshot.h"

#include "sides/sfml/alpha_sprites.h"
#include "sides/sfml/dynamic_text.h"
#include "sides/sfml/rotating_sprites.h"
#include "sides/sfml/static_text.h"

namespace {

template <typename DrawWorkload>
void SnapSFML(sf::RenderWindow& window, Picture& frame, DrawWorkload drawWorkload)
{
    DrawFrameSFML(window, drawWorkload);
    // Read back before the present, because the back buffer's contents are not guaranteed after a
    // swap.
    frame = CaptureFrameSFML(window);
    PresentSFML(window);
}

// The sprites only point at the textures in field, so field must outlive them.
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

bool DrawSnapshotsSFML(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error)
{
    const int drawn = RunInWindowSFML([&](sf::RenderWindow& window) {
        SpriteFieldSFML field;
        if (!LoadSpriteTexturesSFML(field)) {
            error = "cannot load the sprite images image1.bmp to image5.bmp";
            return kFailedTest;
        }
        // Drawing a line without a font silently draws nothing, so this check is what turns a
        // missing font into an error.
        if (!CachedFont(kFontFile)) {
            error = std::string("cannot load the font ") + kFontFile;
            return kFailedTest;
        }
        std::vector<sf::Sprite> sprites = SceneSpritesSFML(scene, field);
        SnapSFML(window, frames[kSprites], [&] { DrawSpritesSFML(window, sprites); });

        for (sf::Sprite& sprite : sprites)
            FadeSpriteSFML(sprite);
        SnapSFML(window, frames[kAlphaSprites], [&] { DrawSpritesSFML(window, sprites); });

        // Fresh sprites, so that the fade applied above does not carry into the rotated frame.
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
    // Relies on error being empty on entry: both failures inside the callback set a reason, so an
    // empty one here means the callback did not fail.
    if (drawn != 0 && error.empty())
        error = "cannot open an SFML window: no X display";
    return drawn == 0;
}
