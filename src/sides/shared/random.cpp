/*
 * Seeds the C library's generator and maps its values to ranges, with the arithmetic kept apart
 * from the draw.
 */
#include "sides/shared/random.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

int IntInRange(int value, int a, int b)
{
    // b must not be below a. For 0 to 4, the value 7 gives 7 % 5 = 2.
    return a + value % (b - a + 1);
}

float FloatInRange(int value, float a, float b)
{
    // The cast matters: as integers, value / RAND_MAX would be 0 for every value below RAND_MAX.
    return static_cast<float>(a + static_cast<double>(value) / RAND_MAX * (static_cast<double>(b) - a));
}

int RandomInt(int a, int b)
{
    return IntInRange(std::rand(), a, b);
}

float RandomFloat(float a, float b)
{
    return FloatInRange(std::rand(), a, b);
}

void SeedGeneratorAtStart()
{
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(high_resolution_clock::now().time_since_epoch());
    std::srand(static_cast<unsigned>(now.count()));
}

void SeedGeneratorFromCalendar()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}
