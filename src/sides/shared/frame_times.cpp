#include "sides/shared/frame_times.h"

#include <algorithm>

namespace {
// Room for 20000 frames per second, more than either library reaches here
// on the lightest test, up to 4 M frames (32 MB); past that the record grows.
constexpr double kReservedFramesPerSecond = 20000;
constexpr double kMostReservedFrames = 4'000'000;

double Milliseconds(FrameTimes::Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}
}  // namespace

void PrepareFrameTimes(FrameTimes& times, double budgetSeconds)
{
    times.shown.clear();
    const double frames = std::min(budgetSeconds * kReservedFramesPerSecond, kMostReservedFrames);
    times.shown.reserve(static_cast<size_t>(frames) + 1024);
}

std::vector<double> FrameDurationsMs(const FrameTimes& times)
{
    std::vector<double> durations;
    durations.reserve(times.shown.size());
    FrameTimes::Clock::time_point previous = times.start;
    for (const FrameTimes::Clock::time_point& shown : times.shown) {
        durations.push_back(Milliseconds(shown - previous));
        previous = shown;
    }
    return durations;
}

double RecordedSeconds(const FrameTimes& times)
{
    if (times.shown.empty())
        return 0;
    return Milliseconds(times.shown.back() - times.start) / 1000;
}
