#pragma once

// The run schedule: warm-up runs, then the measured runs, each running the
// selected tests in the sequence's order, both sides of each. The side that
// goes first alternates from run to run, so that a slow drift of the machine
// favours neither library.

#include "options.h"

#include <functional>
#include <vector>

enum class Side { kSDL, kSFML };
const char* SideName(Side side);  // "SDL" or "SFML"

// SDL first in odd runs, SFML first in even ones.
Side FirstSide(int run);

struct TrialResult {
    int frames = 0;        // as the test returned it
    double seconds = 0;    // from the timer's start to the last frame shown
    std::vector<double> frameMs;  // each frame's time; empty when none was shown
};

struct PairResult {
    int run = 0;  // from 1
    Side first = Side::kSDL;
    TrialResult sdl, sfml;
};

struct TestResults {
    int test = 0;  // index into TestSequence()
    std::vector<PairResult> runs;  // the runs in which both sides completed
};

struct Measurement {
    std::vector<TestResults> tests;  // one per selected test, in order
    bool interrupted = false;        // a stop signal ended the schedule early
};

// Where a trial stands in the schedule.
struct TrialStep {
    bool warmup = false;
    int run = 0;       // from 1, counted separately for warm-up and measured runs
    int runCount = 0;  // of this kind
    int test = 0;
    Side side = Side::kSDL;
    int trialsDone = 0;  // before this one, over the whole schedule
    int trialCount = 0;
};

// What the caller hears as the schedule goes. Any of them may be empty.
struct ScheduleHooks {
    std::function<void(const TrialStep&)> beforeTrial;
    std::function<void(const TrialStep&, const TrialResult&)> afterTrial;
    std::function<void(int test)> beforeMeasuredPair;
    std::function<void(int test, const PairResult&)> afterMeasuredPair;
};

// Runs the schedule. A stop request drops the trial under way and ends it.
// Each run ends by releasing the SFML font cache, so that every run starts
// as the program itself does.
Measurement RunSchedule(const Options& options, const ScheduleHooks& hooks);
