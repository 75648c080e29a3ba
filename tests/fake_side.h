#pragma once

// Trials that open no window and draw nothing: each one shows the frames
// the test gives it, at the times it gives, so that a whole schedule, its
// analysis and its exports take milliseconds. What the schedule asked of
// each trial is kept, and a stop request can be made at any frame of any
// trial, as Ctrl-C makes it in the real ones.

#include "measure/trial_runner.h"

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One trial as the schedule asked for it.
struct FakeTrialCall {
    TestRow test;
    std::string side;  // its key
    double seconds = 0;
    int sprites = 0;
};

// Each frame's time, in milliseconds, of the trial: its call, and its
// number over the whole schedule (from 0).
using FakeFrames = std::function<std::vector<double>(const FakeTrialCall& call, int number)>;

// The same frames on every trial: so many, each taking frameMs.
FakeFrames SteadyFrames(int frames, double frameMs);

class FakeSide {
public:
    explicit FakeSide(FakeFrames frames);
    // Ends with any stop request it made, so that the next test starts
    // without one.
    ~FakeSide();
    FakeSide(const FakeSide&) = delete;
    FakeSide& operator=(const FakeSide&) = delete;

    // The stop signal arrives in the trial of that number once it has shown
    // so many frames (0: before its first), which are then its last.
    void StopInTrial(int number, int afterFrames, int signal = SIGINT);
    // What the schedule is given; it reads this object, which must outlive it.
    TrialRunner Trials();

    const std::vector<FakeTrialCall>& calls() const { return calls_; }
    // The trials run since the sides' caches were last released, at each release.
    const std::vector<int>& trialsAtEachRelease() const { return releases_; }

private:
    int Run(const TestRow& test, const Side& side, const Trial& trial);

    FakeFrames frames_;
    std::vector<FakeTrialCall> calls_;
    std::vector<int> releases_;
    struct Stop {
        int trial, afterFrames, signal;
    };
    std::optional<Stop> stop_;
};

// No stop request, whatever a test made.
void ClearStopRequest();

// Clears any stop request as it goes, so that the next case starts without one.
struct StopRequestScope {
    StopRequestScope() = default;
    ~StopRequestScope() { ClearStopRequest(); }
    StopRequestScope(const StopRequestScope&) = delete;
    StopRequestScope& operator=(const StopRequestScope&) = delete;
};

// Makes a stop request, as SIGINT or SIGTERM does.
void RequestStop(int signal = SIGINT);
