// The frames of a counted trial as every side's timed loop draws them: the
// scene each is drawn at, whatever the clock says.

#include "sides/sdl/frame.h"
#include "sides/sfml/frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs Clock's timed loop over a counted trial of three frames, with nothing
// drawn, read back or shown: the scene time it hands each frame's workload,
// as elapsed(clock) reads it.
template <typename Clock, typename Budget, typename Elapsed>
auto SceneTimesOfCountedFrames(Budget budget(const Trial&), Elapsed elapsed)
{
    Trial trial;
    trial.seconds = 0.001;  // a timed trial would end after one frame
    trial.countedFrames = 3;
    std::vector<decltype(elapsed(std::declval<const Clock&>()))> times;
    const int frames = RunTimedLoop<Clock>(
        trial, budget(trial), [](auto&& workload) { workload(); }, [] { return Picture(); }, [] {},
        [&](const Clock& clock) { times.push_back(elapsed(clock)); });
    EXPECT_EQ(frames, trial.countedFrames);
    return times;
}

}  // namespace

// Counted frame k shows the scene as at k/60 s (docs/counting.md): the
// uncounted frame 0 the scene at 0 s, counted frames 1 to 3 the scene at
// 1/60, 2/60 and 3/60 s, on a clock of whole milliseconds (SDL's, Allegro's)
// and on SFML's of seconds.
TEST(CountedFrames, FrameKIsDrawnAsAtKSixtiethsOfASecond)
{
    EXPECT_EQ(SceneTimesOfCountedFrames<FrameClockSDL>(BudgetMilliseconds,
                                                       [](const FrameClockSDL& clock) { return clock.ElapsedTicks(); }),
              (std::vector<Uint32>{0, 16, 33, 50}));
    EXPECT_EQ(SceneTimesOfCountedFrames<FrameClockSFML>(
                  BudgetSeconds, [](const FrameClockSFML& clock) { return clock.ElapsedSeconds(); }),
              (std::vector<float>{0.0f, 1 / 60.0f, 2 / 60.0f, 3 / 60.0f}));
}
