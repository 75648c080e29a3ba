#pragma once

// The SDL2 side as the benchmark sees it: each trial runs in the SDL2
// runner, a program of its own beside this one (SDL 1.2 and SDL2 cannot
// share a process), and comes back as frames and frame times like any
// other side's. A runner that cannot be started, or that fails, counts as a
// failed set-up: 1 frame. A stop request is passed on to the runner, which
// ends its trial after the frame under way.

#include "sides/shared/trial.h"
#include "sides/shared/workloads.h"

#include <optional>
#include <string>

// The runner beside this program's executable.
std::string Sdl2RunnerPath();

// Runs one trial of the workload (by its short name) in the runner.
int RunTrialInSdl2Runner(const char* workload, const Trial& trial);

// The SDL2 side's test function of a workload, by its index in
// kWorkloadNames: the trial, in the runner.
template <int workload>
int TrialInSdl2Runner(const Trial& trial = Trial())
{
    return RunTrialInSdl2Runner(kWorkloadNames[workload], trial);
}

// Has the runner draw one frame of each workload from the snapshots' fixed
// scene into directory, as "<workload>.bmp". False, with the reason in
// error, when it cannot.
bool SaveSnapshotsInSdl2Runner(const std::string& directory, std::string& error);

// What the runner says of itself: SDL2's version and the renderer it
// chooses here; nullopt when the runner cannot be started.
struct Sdl2Description {
    std::string version;
    std::string renderer;  // empty when no renderer could be made
};
std::optional<Sdl2Description> DescribeSdl2();
