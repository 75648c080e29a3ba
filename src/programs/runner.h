#pragma once

// What the benchmark's runners share: a runner draws the sides it serves,
// one command at a time, in a process of its own (SDL2, whose names SDL 1.2
// shares, and any side drawn through a build of its library in another
// folder), and answers on its standard output:
//   RUNNER SIDE trial WORKLOAD SECONDS SPRITES
//       "frames N", then one line per frame shown, the nanoseconds from the
//       timer's start to the frame's present;
//   RUNNER SIDE count WORKLOAD FRAMES SPRITES
//       a trial whose work is counted: one frame, then FRAMES counted ones
//       (sides/shared/counted_work.h), run under callgrind by the
//       benchmark; answers as a trial does;
//   RUNNER SIDE snapshot DIRECTORY
//       one frame of each workload from the snapshots' fixed scene, as
//       DIRECTORY/<workload>.bmp, and nothing on the output; when it
//       cannot, status 1 and the reason in one line;
//   RUNNER SIDE libraries
//       one line per library the side draws through, "library NAME", then
//       "file PATH" and "version TEXT" (either may be absent); no window.
// A stop signal ends a trial after the frame under way; the frames shown so
// far are written all the same. Status 2 for a bad command line.

#include "sides/shared/loaded_library.h"
#include "sides/shared/trial.h"
#include "sides/shared/workloads.h"

#include <string>
#include <vector>

struct RunnerSide {
    const char* key;
    TestFunction tests[kWorkloadCount];
    // Saves one frame of each workload from MakeScene() as DIRECTORY/<workload>.bmp.
    bool (*saveSnapshots)(const std::string& directory, std::string& error);
    LoadedLibraries (*libraries)();
};

// Runs the command line against the sides served; usage names the program.
int RunnerMain(int argc, char** argv, const std::vector<RunnerSide>& sides, const char* usage);
