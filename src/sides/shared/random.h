#pragma once

// Random helpers of the SFML side, and of the sides that scatter their
// sprites as it does. Both draw from the C library's generator, the one the
// SDL sprite tests seed, so an SFML sprite test continues the sequence its
// SDL twin left.

#include "sides/shared/scene.h"

// An integer in [a, b]: a + rand() mod (b - a + 1).
int RandomInt(int a, int b);

// A float in [a, b], both ends reachable: a + rand() / RAND_MAX * (b - a).
float RandomFloat(float a, float b);

// What RandomInt and RandomFloat make of one value of the generator.
int IntInRange(int value, int a, int b);
float FloatInRange(int value, float a, float b);

// Seeds the generator once at program start from the high-resolution clock,
// in milliseconds.
void SeedGeneratorAtStart();

// Seeds the generator from the calendar time in seconds, as the SDL sprite
// tests do before they start SDL.
void SeedGeneratorFromCalendar();

// Scatters count sprites as the SFML side does: for each, an image in
// [0, kImageCount - 1], then x in [0, 700], then y in [0, 500], drawn in
// that order and handed to place(image, x, y).
template <typename Place>
void ScatterSprites(int count, Place&& place)
{
    for (int i = 0; i < count; ++i) {
        const int image = RandomInt(0, kImageCount - 1);
        const float x = RandomFloat(0, 700);
        const float y = RandomFloat(0, 500);
        place(image, x, y);
    }
}
