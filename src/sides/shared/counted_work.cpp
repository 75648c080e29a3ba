/*
 * Gives a counted trial its fixed times and seed, and marks for callgrind where counting starts
 * and stops.
 */
#include "sides/shared/counted_work.h"

#include "sides/shared/random.h"

#include <valgrind/callgrind.h>

#include <cstdlib>

unsigned long CountedFrameTicks(int frame)
{
    // Multiplying first keeps the truncation from adding up: frame 3 gives 50, where 3 * (1000 /
    // 60) would give 48.
    return static_cast<unsigned long>(frame) * 1000 / 60;
}

float CountedFrameSeconds(int frame)
{
    return static_cast<float>(frame) / 60.0f;
}

void StartCountingWork()
{
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
}

void StopCountingWork()
{
    CALLGRIND_STOP_INSTRUMENTATION;
}

void SeedGeneratorForTrial(const Trial& trial)
{
    if (CountsWork(trial))
        std::srand(kCountedSeed);
    else
        SeedGeneratorFromCalendar();
}
