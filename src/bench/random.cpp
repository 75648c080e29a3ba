/*
 * Draws random numbers in a range from the C library's one shared generator, which the seeding
 * functions restart from a clock.
 */
#include "bench/random.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

int RandomInt(int a, int b)
{
    // Both ends can come up: RandomInt(0, 4) adds a remainder from 0 to 4.
    return a + std::rand() % (b - a + 1);
}

float RandomFloat(float a, float b)
{
    return static_cast<float>(a + static_cast<double>(std::rand()) / RAND_MAX * (b - a));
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
