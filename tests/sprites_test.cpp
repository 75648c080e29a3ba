#include "bench/sprites.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Placement {
    int image, x, y;
};

// Where the first frame puts its sprite; the second frame must not show it.
constexpr Placement kFirstFrame = {1, 300, 200};

// Inside the window, at its corner, and clipped by its right and bottom edges.
const Placement kPlacements[] = {
    {0, 100, 50},
    {4, 0, 0},
    {2, 740, 570},
};

Frame ReferenceImage(int k)
{
    SDL_Surface* image = SDL_LoadBMP(InputPath(kSpriteImageFiles[k]).c_str());
    EXPECT_NE(image, nullptr);
    Frame frame = image ? ReadFrame(image) : Frame{};
    SDL_FreeSurface(image);
    return frame;
}

// The image shows with its top-left corner at (x, y), clipped by the window,
// within the tolerance per channel, and every other pixel is black.
void ExpectOnlySprite(const Frame& frame, const Placement& p, int tolerance)
{
    const Frame image = ReferenceImage(p.image);
    int wrongInside = 0, litOutside = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const bool inside = x >= p.x && x < p.x + image.width && y >= p.y && y < p.y + image.height;
            if (inside)
                wrongInside += ChannelDistance(frame.At(x, y), image.At(x - p.x, y - p.y)) > tolerance;
            else
                litOutside += !(frame.At(x, y) == kBlack);
        }
    EXPECT_EQ(wrongInside, 0) << "image " << p.image << " at " << p.x << ", " << p.y;
    EXPECT_EQ(litOutside, 0) << "image " << p.image << " at " << p.x << ", " << p.y;
}

TEST(SpritesFrame, SdlBlitsEachImageAsLoadedAtItsPositionOverACleanFrame)
{
    SDL_Surface* screen = StartSDL();
    ASSERT_NE(screen, nullptr);
    SpriteFieldSDL field;
    ASSERT_TRUE(LoadSpriteImagesSDL(field));

    for (const Placement& p : kPlacements) {
        SpriteRecordSDL record;
        PlaceSpriteSDL(record, field.images[kFirstFrame.image], kFirstFrame.x, kFirstFrame.y);
        DrawFrameSDL(screen, [&] { DrawSpritesSDL(&record, 1, screen); });
        SDL_Flip(screen);

        PlaceSpriteSDL(record, field.images[p.image], p.x, p.y);
        DrawFrameSDL(screen, [&] { DrawSpritesSDL(&record, 1, screen); });
        ExpectOnlySprite(ReadFrame(screen), p, 0);
    }
    FreeSpriteImagesSDL(field);
    SDL_Quit();
}

TEST(SpritesFrame, SfmlDrawsEachImageAtItsPositionOverACleanFrame)
{
    sf::RenderWindow window;
    CreateWindowSFML(window);
    SpriteFieldSFML field;
    ASSERT_TRUE(LoadSpriteTexturesSFML(field));

    for (const Placement& p : kPlacements) {
        std::vector<sf::Sprite> sprites(1, sf::Sprite(field.textures[kFirstFrame.image]));
        sprites[0].setPosition(kFirstFrame.x, kFirstFrame.y);
        DrawFrameSFML(window, [&] { DrawSpritesSFML(window, sprites); });
        PresentSFML(window);

        sprites[0] = sf::Sprite(field.textures[p.image]);
        sprites[0].setPosition(p.x, p.y);
        DrawFrameSFML(window, [&] { DrawSpritesSFML(window, sprites); });
        // At whole-pixel positions bilinear filtering samples texel centres.
        ExpectOnlySprite(ReadFrame(window), p, 2);
    }
}

// Half a pixel to the right, bilinear filtering shows each pixel on a colour
// edge of the image as the mean of the two texels beside it.
TEST(SpritesFrame, SfmlFiltersImagesBilinearly)
{
    sf::RenderWindow window;
    CreateWindowSFML(window);
    SpriteFieldSFML field;
    ASSERT_TRUE(LoadSpriteTexturesSFML(field));
    std::vector<sf::Sprite> sprites(1, sf::Sprite(field.textures[0]));
    sprites[0].setPosition(100.5f, 50);
    DrawFrameSFML(window, [&] { DrawSpritesSFML(window, sprites); });
    const Frame frame = ReadFrame(window);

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
