#include "sides/sdl/sprites.h"
#include "sides/sfml/sprites.h"
#include "sides/shared/random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

TEST(Random, IntCoversItsRangeAndNothingElse)
{
    std::srand(1);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        const int value = RandomInt(0, 4);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 4);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(IntInRange(0, 3, 7), 3);
    EXPECT_EQ(IntInRange(4, 3, 7), 7);
    EXPECT_EQ(IntInRange(5, 3, 7), 3);
}

TEST(Random, FloatReachesBothEndsOfItsRange)
{
    EXPECT_EQ(FloatInRange(0, 0, 700), 0.0f);
    EXPECT_EQ(FloatInRange(RAND_MAX, 0, 700), 700.0f);
    EXPECT_EQ(FloatInRange(RAND_MAX, 100, 500), 500.0f);
    EXPECT_FLOAT_EQ(FloatInRange(RAND_MAX / 2, 0, 500), 250.0f);
    // b - a is 2^24 + 1, which a float cannot hold: the range is taken in
    // double precision, so the upper end is still reached.
    EXPECT_EQ(FloatInRange(RAND_MAX, -1, 16777216), 16777216.0f);
    std::srand(2);
    for (int i = 0; i < 1000; ++i) {
        const float value = RandomFloat(0, 500);
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 500.0f);
    }
}

// The SDL side reseeds and scatters its records; the SFML side then scatters
// its sprites from where the sequence stands, image before x before y. Each
// field holds as many sprites as asked for.
TEST(Random, SfmlSpritesContinueTheSequenceTheSdlSpritesLeft)
{
    SpriteFieldSDL sdl;
    for (SDL_Surface*& image : sdl.images)
        image = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0, 0, 0, 0);
    for (const int count : {kSpriteCount, 7}) {
        SpriteFieldSFML sfml;
        std::srand(7);
        ScatterSpritesSDL(sdl, count);
        ScatterSpritesSFML(sfml, count, [](sf::Sprite&) {});

        std::srand(7);
        ASSERT_EQ(sdl.records.size(), static_cast<size_t>(count));
        for (const SpriteRecordSDL& record : sdl.records) {
            ASSERT_EQ(record.image, sdl.images[std::rand() % 5]);
            ASSERT_EQ(record.rect.x, std::rand() % 700);
            ASSERT_EQ(record.rect.y, std::rand() % 500);
        }
        ASSERT_EQ(sfml.sprites.size(), static_cast<size_t>(count));
        for (const sf::Sprite& sprite : sfml.sprites) {
            ASSERT_EQ(sprite.getTexture(), &sfml.textures[std::rand() % 5]);
            const float x = FloatInRange(std::rand(), 0, 700);
            const float y = FloatInRange(std::rand(), 0, 500);
            ASSERT_EQ(sprite.getPosition(), sf::Vector2f(x, y));
        }
    }
    FreeSpriteImagesSDL(sdl);
}

}  // namespace
