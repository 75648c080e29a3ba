#pragma once

// The contract of a test function on every side: what a trial is given, what
// it returns, and who may watch its frames.

#include "sides/shared/frame_times.h"
#include "sides/shared/picture.h"
#include "sides/shared/scene.h"

#include <functional>

// Sees each frame of a timed loop after its workload is drawn and before it
// is presented, read back as a picture: for tests, to see what the test
// functions display.
struct FrameObserver {
    std::function<void(const Picture& frame)> frameDrawn;
};

// What a test is given: how long it draws, how many sprites a sprite test
// scatters, where it records when each frame was shown and who sees each
// frame (nobody when null). The defaults are the benchmark's.
struct Trial {
    double seconds = 5.0;
    int sprites = kSpriteCount;
    FrameTimes* frameTimes = nullptr;
    const FrameObserver* observer = nullptr;
    // Above 0, the trial's work is counted instead of timed: one frame, then
    // this many counted ones, each with fixed inputs (sides/shared/counted_work.h).
    int countedFrames = 0;
};

// A benchmark test: returns the number of frames it displayed within the
// budget, or kFailedTest when it could not be set up. Each takes a default
// Trial, so it can be called with no arguments.
using TestFunction = int (*)(const Trial&);

// The end of every side's frame, once its workload is drawn: the observer,
// if any, sees the frame read back by capture() (read only then), present()
// shows it, and the time it was shown is recorded.
template <typename Capture, typename Present>
void ShowFrame(const Trial& trial, Capture&& capture, Present&& present)
{
    if (trial.observer && trial.observer->frameDrawn)
        trial.observer->frameDrawn(capture());
    present();
    RecordFrameShown(trial.frameTimes);
}
