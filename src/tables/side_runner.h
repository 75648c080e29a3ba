#pragma once

// A side in a process of its own, as the benchmark sees it: a library whose
// names clash with another's (SDL2's with SDL 1.2's) in its own runner, and
// any side drawn through a build of its library in another folder in its
// library's runner, started with that folder first in the dynamic linker's
// path. Each trial
// comes back as frames and frame times like any other side's. A runner that
// cannot be started, or that fails or crashes, in a trial counts as a
// failed set-up: 1 frame (one that cannot start or load its library at all
// is refused before the first window, tables/builds.h). A stop request is
// passed on to the runner, which ends its trial after the frame under way;
// one that does not end soon after is killed, and none is started once a
// stop is requested.

#include "sides/shared/library.h"
#include "sides/shared/loaded_library.h"
#include "sides/shared/trial.h"
#include "sides/shared/workloads.h"
#include "tables/sides.h"

#include <optional>
#include <string>
#include <vector>

// The time limit of a process this program starts and waits for (a side's
// runner, the counted X server) whose work takes up to workSeconds at the
// slowest: a minute beside that for its libraries to start and end, however
// busy the machine. One still there then hangs, and is killed, with a line
// that says which runner, doing what, after how long.
double RunnerLimitSeconds(double workSeconds);

// The runner beside this program's executable that draws the side.
std::string RunnerPath(const Side& side);

// Runs one trial of the workload (by its short name) in the side's runner.
int RunTrialInRunner(const Side& side, const char* workload, const Trial& trial);

// A trial whose work callgrind counted (--count instructions).
struct CountedTrial {
    int frames = 0;           // counted, as the runner drew them
    std::string profileFile;  // callgrind's file of those frames, every thread of the side's process
};

// Runs one counted trial of the workload in the side's runner under
// valgrind (its full path), with the variables given added to the
// runner's environment, callgrind's file kept in directory. Nullopt, with
// a one-line reason in error, where the runner failed, crashed, hung (its
// limit grows with the frames and the sprites) or drew nothing.
std::optional<CountedTrial> CountTrialInRunner(const Side& side, const char* workload, int frames, int sprites,
                                               bool simulateCaches,
                                               const std::string& valgrind, const std::string& directory,
                                               const std::vector<std::string>& variables, std::string& error);

// Has the side's runner draw one frame of each workload from the snapshots'
// fixed scene into directory, as "<workload>.bmp". False, with the reason
// in error, when it cannot (a runner that hangs is killed after three
// minutes).
bool SaveSnapshotsInRunner(const Side& side, const std::string& directory, std::string& error);

// The libraries the side's runner loaded, as it reports them; opens no
// window. Nullopt, with a one-line reason in error (the dynamic linker's
// own where it refused the build; "interrupted" where a stop request ended
// it), when the runner cannot be started, fails, or hangs (it is killed
// after a minute).
std::optional<LoadedLibraries> LibrariesInRunner(const Side& side, std::string& error);

// The library a runner that could not load the side's libraries failed in:
// the deepest of the side's family the dynamic linker reached, by its path
// (the libSDL2-2.0.so.0 that sdl12-compat loads), and the library by name
// it then could not find, if any (the libSDL3.so.0 that sdl2-compat asks
// for). Nullopt where none of the family was loaded by name.
struct FailingLibrary {
    std::string path;
    std::string missing;
};
std::optional<FailingLibrary> LibraryFailingInRunner(const Side& side);

// What the side's library says of itself for the environment record, as
// its runner answers (SDL2's opens a window to ask); nullopt when the
// runner cannot be started or fails.
std::optional<RecordFields> DescriptionInRunner(const Side& side);
