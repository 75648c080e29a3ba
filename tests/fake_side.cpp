/*
 * Runs made-up trials for a schedule: the callbacks from Trials() record each call in one
 * FakeSide, take its frame times from the given function and write them as time points into the
 * trial's FrameTimes. A planned stop shortens that trial's frames and sets the shared stop signal,
 * which this code leaves set until the destructor or ClearStopRequest() zeroes it.
 */
#include "fake_side.h"

#include "sides/shared/stop.h"

#include <chrono>

FakeFrames SteadyFrames(int frames, double frameMs)
{
    return [frames, frameMs](const FakeTrialCall&, int) {
        return std::vector<double>(static_cast<size_t>(frames), frameMs);
    };
}

FakeSide::FakeSide(FakeFrames frames) : frames_(std::move(frames)) {}

FakeSide::~FakeSide()
{
    ClearStopRequest();
}

void FakeSide::StopInTrial(int number, int afterFrames, int signal)
{
    stop_ = Stop{number, afterFrames, signal};
}

TrialRunner FakeSide::Trials()
{
    TrialRunner trials;
    trials.run = [this](const TestRow& test, const Side& side, const Trial& trial) { return Run(test, side, trial); };
    trials.releaseCaches = [this] { releases_.push_back(static_cast<int>(calls_.size())); };
    return trials;
}

// The frames are shown at the times given, from a start taken now: no
// frame waits for its time, and the schedule reads only the times.
int FakeSide::Run(const TestRow& test, const Side& side, const Trial& trial)
{
    // Taken before the call is recorded, so the first trial is number 0.
    const int number = static_cast<int>(calls_.size());
    calls_.push_back({test, side.key, trial.seconds, trial.sprites});
    std::vector<double> frameMs = frames_(calls_.back(), number);
    if (stop_ && stop_->trial == number) {
        // A trial with fewer frames than afterFrames keeps them all, and the stop is requested all
        // the same.
        if (frameMs.size() > static_cast<size_t>(stop_->afterFrames))
            frameMs.resize(static_cast<size_t>(stop_->afterFrames));
        RequestStop(stop_->signal);
    }
    FrameTimes* times = trial.frameTimes;
    times->start = FrameTimes::Clock::now();
    FrameTimes::Clock::time_point shown = times->start;
    for (const double ms : frameMs) {
        shown += std::chrono::duration_cast<FrameTimes::Clock::duration>(std::chrono::duration<double, std::milli>(ms));
        times->shown.push_back(shown);
    }
    return static_cast<int>(frameMs.size());
}

void ClearStopRequest()
{
    detail::stopSignal = 0;
}

void RequestStop(int signal)
{
    detail::stopSignal = signal;
}
