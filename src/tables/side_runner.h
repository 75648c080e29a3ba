#pragma once

// A side in a process of its own, as the benchmark sees it: SDL2 (SDL 1.2
// and SDL2 cannot share a process) in the SDL2 runner, and any side drawn
// through a build of its library in another folder in the side runner,
// started with that folder first in the dynamic linker's path. Each trial
// comes back as frames and frame times like any other side's. A runner that
// cannot be started, or that fails or crashes, counts as a failed set-up: 1
// frame. A stop request is passed on to the runner, which ends its trial
// after the frame under way.

#include "sides/shared/loaded_library.h"
#include "sides/shared/trial.h"
#include "sides/shared/workloads.h"
#include "tables/sides.h"

#include <optional>
#include <string>
#include <vector>

// The runner beside this program's executable that draws the side.
std::string RunnerPath(Side side);

// Runs one trial of the workload (by its short name) in the side's runner.
int RunTrialInRunner(Side side, const char* workload, const Trial& trial);

// The SDL2 side's test function of a workload, by its index in
// kWorkloadNames: the trial, in the runner.
template <int workload>
int TrialInSdl2Runner(const Trial& trial = Trial())
{
    return RunTrialInRunner(Side::kSDL2, kWorkloadNames[workload], trial);
}

// A trial whose work callgrind counted (--count instructions).
struct CountedTrial {
    int frames = 0;                 // counted, as the runner drew them
    unsigned long long instructions = 0;  // in those frames, every thread of the side's process
};

// Runs one counted trial of the workload in the side's runner under
// valgrind (its full path), with the variables given added to the
// runner's environment, callgrind's output kept in directory. Nullopt, with
// a one-line reason in error, where the runner failed, crashed or counted
// nothing.
std::optional<CountedTrial> CountTrialInRunner(Side side, const char* workload, int frames, int sprites,
                                               const std::string& valgrind, const std::string& directory,
                                               const std::vector<std::string>& variables, std::string& error);

// Has the side's runner draw one frame of each workload from the snapshots'
// fixed scene into directory, as "<workload>.bmp". False, with the reason
// in error, when it cannot.
bool SaveSnapshotsInRunner(Side side, const std::string& directory, std::string& error);

// The libraries the side's runner loaded, as it reports them; opens no
// window. Nullopt, with a one-line reason in error (the dynamic linker's
// own where it refused the build), when the runner cannot be started or
// fails.
std::optional<LoadedLibraries> LibrariesInRunner(Side side, std::string& error);

// The renderer SDL2 chooses here (it opens a window to ask); nullopt when
// the runner cannot be started, empty when no renderer could be made.
std::optional<std::string> Sdl2Renderer(Side side);
