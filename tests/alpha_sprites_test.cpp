/*
 * Checks on SDL and SFML that faded sprites blend at their opacity and stack in array order. Each
 * test draws the same two overlapping sprites, and the frame is compared with colours worked out
 * from the reference images.
 */
#include "sides/sdl/alpha_sprites.h"
#include "sides/sfml/alpha_sprites.h"
#include "sprite_checks.h"

#include <cmath>

namespace {

constexpr double kOpacity = kSpriteOpacity / 255.0;

Rgb Over(const Rgb& top, const Rgb& below)
{
    // At an opacity of 100, a channel of 200 over 100 gives 78.4 + 60.8, rounded to 139.
    auto mix = [](int t, int b) { return static_cast<int>(std::lround(t * kOpacity + b * (1 - kOpacity))); };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b)};
}

// Image 0 alone, then image 2 drawn after it across its lower right part.
const Placement kFirst = {0, 100, 100};
const Placement kSecond = {2, 130, 120};

// Over black each sprite shows at about 100/255 of its colours; where the
// two overlap the later one, in array order, lies on top.
void ExpectFadedAndStacked(const Frame& frame)
{
    const Frame first = ReferenceImage(kFirst.image), second = ReferenceImage(kSecond.image);
    int wrongAlone = 0, wrongOverlap = 0, overlap = 0;
    for (int y = kFirst.y; y < kFirst.y + first.height; ++y)
        for (int x = kFirst.x; x < kFirst.x + first.width; ++x) {
            const Rgb a = first.At(x - kFirst.x, y - kFirst.y);
            // Only the second image's left and top edges are tested, so it has to reach at least
            // as far right and down as the first.
            const bool inSecond = x >= kSecond.x && y >= kSecond.y;
            if (!inSecond) {
                wrongAlone += ChannelDistance(frame.At(x, y), Over(a, kBlack)) > 3;
                continue;
            }
            const Rgb b = second.At(x - kSecond.x, y - kSecond.y);
            const Rgb secondOnTop = Over(b, Over(a, kBlack)), firstOnTop = Over(a, Over(b, kBlack));
            // The two orders differ by the opacity squared times the gap between the colours: 200
            // over 0 gives 78 one way and 47 the other. The limit of 12 stays well above the
            // tolerance of 3, so the wrong order cannot pass for the right one.
            if (ChannelDistance(secondOnTop, firstOnTop) < 12)
                continue;  // colours too alike to tell the order
            ++overlap;
            wrongOverlap += ChannelDistance(frame.At(x, y), secondOnTop) > 3;
        }
    EXPECT_EQ(wrongAlone, 0);
    // Without this floor, a run that skipped every overlapping pixel would pass with the order
    // untested.
    EXPECT_GT(overlap, 100);
    EXPECT_EQ(wrongOverlap, 0);
}

TEST_F(SdlSpritesTest, AlphaSpritesBlendAtTheirOpacityInArrayOrder)
{
    // The opacity is set on the images here, before the draw, while the SFML test fades each
    // sprite.
    SetImagesAlphaSDL(field.images);
    std::vector<SpriteRecordSDL> records = {Record(kFirst), Record(kSecond)};
    ExpectFadedAndStacked(Draw(records, [&](SpriteRecordSDL* r, int n) { DrawSpritesSDL(r, n, screen); }));
}

TEST_F(SfmlSpritesTest, AlphaSpritesBlendAtTheirOpacityInArrayOrder)
{
    std::vector<sf::Sprite> sprites = {Sprite(kFirst), Sprite(kSecond)};
    for (sf::Sprite& sprite : sprites)
        FadeSpriteSFML(sprite);
    ExpectFadedAndStacked(Draw(sprites, [&](std::vector<sf::Sprite>& s) { DrawSpritesSFML(window, s); }));
}

}  // namespace
