#include "sprite_checks.h"

namespace {

// Where the first frame puts its sprite; the second frame must not show it.
constexpr Placement kFirstFrame = {1, 300, 200};

// Inside the window, at its corner, and clipped by its right and bottom edges.
const Placement kPlacements[] = {
    {0, 100, 50},
    {4, 0, 0},
    {2, 740, 570},
};

TEST_F(SdlSpritesTest, BlitsEachImageAsLoadedAtItsPositionOverACleanFrame)
{
    for (const Placement& p : kPlacements) {
        std::vector<SpriteRecordSDL> records = {Record(kFirstFrame)};
        Draw(records, [&](SpriteRecordSDL* r, int n) { DrawSpritesSDL(r, n, screen); });
        SDL_Flip(screen);

        records = {Record(p)};
        ExpectOnlySprite(Draw(records, [&](SpriteRecordSDL* r, int n) { DrawSpritesSDL(r, n, screen); }), p, 0);
    }
}

TEST_F(SfmlSpritesTest, DrawsEachImageAtItsPositionOverACleanFrame)
{
    for (const Placement& p : kPlacements) {
        std::vector<sf::Sprite> sprites = {Sprite(kFirstFrame)};
        Draw(sprites, [&](std::vector<sf::Sprite>& s) { DrawSpritesSFML(window, s); });
        PresentSFML(window);

        sprites = {Sprite(p)};
        // At whole-pixel positions bilinear filtering samples texel centres.
        ExpectOnlySprite(Draw(sprites, [&](std::vector<sf::Sprite>& s) { DrawSpritesSFML(window, s); }), p, 2);
    }
}

// Half a pixel to the right, bilinear filtering shows each pixel on a colour
// edge of the image as the mean of the two texels beside it.
TEST_F(SfmlSpritesTest, FiltersImagesBilinearly)
{
    std::vector<sf::Sprite> sprites = {Sprite({0, 100, 50})};
    sprites[0].move(0.5f, 0);
    const Frame frame = Draw(sprites, [&](std::vector<sf::Sprite>& s) { DrawSpritesSFML(window, s); });

    const Frame image = ReferenceImage(0);
    const int row = image.height / 2 + image.height / 6;  // crosses the letter's stem only
    int edges = 0;
    for (int x = 1; x < image.width; ++x) {
        const Rgb left = image.At(x - 1, row), right = image.At(x, row);
        if (ChannelDistance(left, right) < 60)
            continue;
        ++edges;
        const Rgb mean = {(left.r + right.r) / 2, (left.g + right.g) / 2, (left.b + right.b) / 2};
        EXPECT_LE(ChannelDistance(frame.At(100 + x, 50 + row), mean), 3) << "image column " << x;
    }
    EXPECT_GE(edges, 2);
}

// A missing image fails both sides, and the SDL window is gone before the
// SFML side starts.
TEST(SpritesSetUp, MissingImageFailsBothSidesAndLeavesNoWindow)
{
    ScopedWorkDir dir(InputFilesWithout("image3.bmp"));
    const int windowsBefore = CountViewableWindows();
    EXPECT_EQ(SpritesSDL(), kFailedTest);
    EXPECT_EQ(CountViewableWindows(), windowsBefore);
    EXPECT_EQ(SpritesSFML(), kFailedTest);
    EXPECT_EQ(CountViewableWindows(), windowsBefore);
}

}  // namespace
