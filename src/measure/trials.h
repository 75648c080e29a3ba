#pragma once

// What the schedule and the sweep measure, as they measured it: every
// trial's frames and frame times, nothing derived.

#include "tables/sides.h"
#include "tables/tests.h"

#include <optional>
#include <string>
#include <vector>

// One CPU's probe times, in milliseconds (see measure/machine_state.h).
struct CpuProbe {
    int cpu = 0;  // its number
    double computeMs = 0;
    double blitMs = 0;
};

// The machine around a trial, in the measurement modes (see
// measure/machine_state.h).
struct TrialMachine {
    double startSeconds = 0;  // from the schedule's start to the trial's
    double cpuSeconds = 0;    // the program's (every thread, and the runners it waited for) in the trial
    std::optional<double> xServerCpuSeconds;  // the X server's in the trial, where it can be read
    std::vector<CpuProbe> probes;  // each starting CPU's, just before the trial
    double probeSeconds = 0;       // what taking them cost, part of a run's time
};

struct TrialResult {
    int frames = 0;        // as the test returned it
    double seconds = 0;    // from the timer's start to the last frame shown
    std::vector<double> frameMs;  // each frame's time; empty when none was shown
    double wallSeconds = 0;  // the whole trial: window and files set up, frames, clean-up
    TrialMachine machine;
    std::string libraryMessages;  // what the libraries wrote on the error stream meanwhile
};

// One run of one test: each side once, in the run's order.
struct RunResult {
    int run = 0;  // from 1
    std::vector<Side> order;           // the order the sides ran in
    std::vector<TrialResult> trials;   // by position in the measured sides
};

struct TestRuns {
    TestRow test;
    std::vector<RunResult> runs;  // the runs in which every side completed
};

struct Measurement {
    std::vector<Side> sides;       // the first is the one the others are compared with
    std::vector<TestRuns> tests;   // one per selected test, in order
    bool interrupted = false;      // a stop signal ended the schedule early
    double wallSeconds = 0;        // from the first trial's start to the last one's end
};

// One sprite count of a sweep.
struct SweepPoint {
    int sprites = 0;
    std::vector<RunResult> runs;
};

struct SweepRuns {
    TestRow test;
    std::vector<SweepPoint> points;  // in order of count
};

struct Sweep {
    std::vector<Side> sides;
    std::vector<SweepRuns> tests;
    bool interrupted = false;
};
