/*
 * Checks drawn frames pixel by pixel against the BMP files loaded through SDL, and prepares and
 * clears up the SDL and SFML fixtures. Both fixtures must load their images in SetUp before a
 * Placement can be turned into a sprite.
 */
#include "sprite_checks.h"

Frame ReferenceImage(int k)
{
    SDL_Surface* image = SDL_LoadBMP(InputPath(kSpriteImageFiles[k]).c_str());
    EXPECT_NE(image, nullptr);
    Frame frame = image ? ReadFrame(image) : Frame{};
    SDL_FreeSurface(image);
    return frame;
}

void ExpectOnlySprite(const Frame& frame, const Placement& p, int tolerance)
{
    const Frame image = ReferenceImage(p.image);
    int wrongInside = 0, litOutside = 0;
    // Walks the frame, not the image, so image parts beyond the window are never compared. For a
    // placement at 740, 570, frame pixel (741, 572) is checked against image pixel (1, 2).
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const bool inside = x >= p.x && x < p.x + image.width && y >= p.y && y < p.y + image.height;
            if (inside)
                wrongInside += ChannelDistance(frame.At(x, y), image.At(x - p.x, y - p.y)) > tolerance;
            else
                litOutside += IsLit(frame.At(x, y));
        }
    EXPECT_EQ(wrongInside, 0) << "image " << p.image << " at " << p.x << ", " << p.y;
    EXPECT_EQ(litOutside, 0) << "image " << p.image << " at " << p.x << ", " << p.y;
}

void SdlSpritesTest::SetUp()
{
    screen = StartSDL();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(LoadSpriteImagesSDL(field));
}

void SdlSpritesTest::TearDown()
{
    FreeSpriteImagesSDL(field);
    // GoogleTest calls TearDown even after a fatal failure in SetUp, so screen may still be null
    // here.
    if (screen)
        SDL_Quit();
}

SpriteRecordSDL SdlSpritesTest::Record(const Placement& p)
{
    SpriteRecordSDL record;
    PlaceSpriteSDL(record, field.images[p.image], static_cast<Sint16>(p.x), static_cast<Sint16>(p.y));
    return record;
}

void SfmlSpritesTest::SetUp()
{
    CreateWindowSFML(window);
    ASSERT_TRUE(LoadSpriteTexturesSFML(field));
}

sf::Sprite SfmlSpritesTest::Sprite(const Placement& p)
{
    // An sf::Sprite only points to its texture, so field must outlive the returned sprite.
    sf::Sprite sprite(field.textures[p.image]);
    sprite.setPosition(static_cast<float>(p.x), static_cast<float>(p.y));
    return sprite;
}
