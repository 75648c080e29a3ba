#pragma once

// Fixtures and checks shared by the sprite tests: a started SDL screen or an
// open SFML window with the five images loaded, and what to look for in the
// frames they draw.

#include "sides/sdl/sprites.h"
#include "sides/sfml/sprites.h"
#include "support.h"

#include <gtest/gtest.h>

struct Placement {
    int image, x, y;
};

// The image as SDL loads it, as plain colours.
Frame ReferenceImage(int k);

// The image shows with its top-left corner at (x, y), clipped by the window,
// within the tolerance per channel, and every other pixel is black.
void ExpectOnlySprite(const Frame& frame, const Placement& p, int tolerance);

// Where the pixels that pass a test lie in a frame.
struct Area {
    int count = 0;
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
    double centreX = 0, centreY = 0;
};
template <typename Predicate>
Area FindPixels(const Frame& frame, Predicate matches)
{
    Area area;
    double sumX = 0, sumY = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            if (!matches(frame.At(x, y)))
                continue;
            if (area.count++ == 0) {
                area.left = area.right = x;
                area.top = area.bottom = y;
            }
            area.left = std::min(area.left, x);
            area.right = std::max(area.right, x);
            area.top = std::min(area.top, y);
            area.bottom = std::max(area.bottom, y);
            sumX += x + 0.5;
            sumY += y + 0.5;
        }
    if (area.count) {
        area.centreX = sumX / area.count;
        area.centreY = sumY / area.count;
    }
    return area;
}
inline bool IsLit(const Rgb& c) { return !(c == kBlack); }
// The white square in the top-right corner of every sprite image, where it
// shows at nearly full strength.
inline bool IsMarker(const Rgb& c) { return c.r > 230 && c.g > 230 && c.b > 230; }

class SdlSpritesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // One frame of records drawn by drawRecords(records, count), read back.
    template <typename DrawRecords>
    Frame Draw(std::vector<SpriteRecordSDL>& records, DrawRecords drawRecords)
    {
        DrawFrameSDL(screen, [&] { drawRecords(records.data(), static_cast<int>(records.size())); });
        return ReadFrame(screen);
    }
    SpriteRecordSDL Record(const Placement& p);

    SDL_Surface* screen = nullptr;
    SpriteFieldSDL field;
};

class SfmlSpritesTest : public ::testing::Test {
protected:
    void SetUp() override;
    template <typename DrawSprites>
    Frame Draw(std::vector<sf::Sprite>& sprites, DrawSprites drawSprites)
    {
        DrawFrameSFML(window, [&] { drawSprites(sprites); });
        return ReadFrame(window);
    }
    sf::Sprite Sprite(const Placement& p);

    sf::RenderWindow window;
    SpriteFieldSFML field;
};
