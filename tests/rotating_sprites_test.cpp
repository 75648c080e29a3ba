#include "sides/sdl/rotating_sprites.h"
#include "sides/sfml/rotating_sprites.h"
#include "sprite_checks.h"

#include <cmath>

namespace {

// Image 2 is 96 x 40 with a white square in its top-right corner.
constexpr Placement kPlacement = {2, 300, 200};
constexpr double kPi = 3.14159265358979323846;

// Where the middle of the white corner square lands when the image turns
// counter-clockwise on screen by the angle about the given point.
void ExpectMarkerTurned(const Frame& frame, double angle, double pivotX, double pivotY)
{
    const Frame image = ReferenceImage(kPlacement.image);
    const Area marker = FindPixels(image, IsMarker);
    ASSERT_GT(marker.count, 0);
    const double dx = marker.centreX - image.width / 2.0, dy = marker.centreY - image.height / 2.0;
    const double c = std::cos(angle * kPi / 180), s = std::sin(angle * kPi / 180);
    const double expectedX = pivotX + dx * c + dy * s, expectedY = pivotY - dx * s + dy * c;

    const Area shown = FindPixels(frame, IsMarker);
    ASSERT_GT(shown.count, 0) << angle << " degrees";
    EXPECT_NEAR(shown.centreX, expectedX, 2.0) << angle << " degrees";
    EXPECT_NEAR(shown.centreY, expectedY, 2.0) << angle << " degrees";
}

const float kAngles[] = {0, 30, 90, 180, 500};

TEST(RotationAngle, GrowsAtOneHundredDegreesPerSecondUnwrapped)
{
    EXPECT_EQ(RotationAngleSDL(0), 0.0f);
    EXPECT_EQ(RotationAngleSDL(900), 90.0f);
    EXPECT_EQ(RotationAngleSDL(4999), 499.9f);
    EXPECT_EQ(RotationAngleSDL(5000), 500.0f);
    EXPECT_EQ(RotationAngleSFML(0), 0.0f);
    EXPECT_FLOAT_EQ(RotationAngleSFML(0.9f), 90.0f);
    EXPECT_FLOAT_EQ(RotationAngleSFML(5.0f), 500.0f);
}

// SDL_gfx's copy grows right and down from the sprite's position: the top-left
// corner of its bounding box stays at (x, y), and the image turns about the
// box's middle.
TEST_F(SdlSpritesTest, RotatedCopiesTurnCounterClockwiseInABoxAtThePosition)
{
    const Frame image = ReferenceImage(kPlacement.image);
    for (const float angle : kAngles) {
        std::vector<SpriteRecordSDL> records = {Record(kPlacement)};
        const Frame frame =
            Draw(records, [&](SpriteRecordSDL* r, int n) { DrawRotatedSpritesSDL(r, n, screen, angle); });
        if (angle == 0) {
            ExpectOnlySprite(frame, kPlacement, 0);
            continue;
        }
        const SDL_Rect& box = records[0].rect;
        // SDL_gfx pads the box by up to two pixels around the turned image.
        const Area lit = FindPixels(frame, IsLit);
        EXPECT_NEAR(lit.left, kPlacement.x, 2) << angle << " degrees";
        EXPECT_NEAR(lit.top, kPlacement.y, 2) << angle << " degrees";
        EXPECT_NEAR(lit.right + 1, kPlacement.x + box.w, 2) << angle << " degrees";
        EXPECT_NEAR(lit.bottom + 1, kPlacement.y + box.h, 2) << angle << " degrees";
        if (angle == 90) {
            EXPECT_NEAR(box.w, image.height, 2);
            EXPECT_NEAR(box.h, image.width, 2);
        }
        ExpectMarkerTurned(frame, angle, kPlacement.x + box.w / 2.0, kPlacement.y + box.h / 2.0);
    }
}

// SFML turns each sprite in place about the middle of its image.
TEST_F(SfmlSpritesTest, RotatedSpritesTurnCounterClockwiseAboutTheirMiddle)
{
    const Frame image = ReferenceImage(kPlacement.image);
    const double middleX = kPlacement.x + image.width / 2.0, middleY = kPlacement.y + image.height / 2.0;
    for (const float angle : kAngles) {
        std::vector<sf::Sprite> sprites = {Sprite(kPlacement)};
        PivotAboutMiddle(sprites[0]);
        const Frame frame =
            Draw(sprites, [&](std::vector<sf::Sprite>& s) { DrawRotatedSpritesSFML(window, s, angle); });
        if (angle == 0) {
            ExpectOnlySprite(frame, kPlacement, 2);
            continue;
        }
        const Area lit = FindPixels(frame, IsLit);
        EXPECT_NEAR(lit.centreX, middleX, 1.0) << angle << " degrees";
        EXPECT_NEAR(lit.centreY, middleY, 1.0) << angle << " degrees";
        ExpectMarkerTurned(frame, angle, middleX, middleY);
    }
}

}  // namespace
