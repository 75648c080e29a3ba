#pragma once

// What the benchmark's runners share: a runner draws the sides it serves,
// one command at a time, in a process of its own (a library whose names
// clash with another's, and any side drawn through a build of its library
// in another folder), and answers on its standard output:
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
//       "file PATH" and "version TEXT" (either may be absent); no window;
//   RUNNER SIDE describe
//       what the library says of itself for the environment record, one
//       "field NAME VALUE" line a field (SDL2's opens a window to ask).
// A stop signal ends a trial after the frame under way; the frames shown so
// far are written all the same. Status 2 for a bad command line.

#include "sides/shared/library.h"

#include <vector>

// Runs the command line against the libraries served, each by its key.
int RunnerMain(int argc, char** argv, const std::vector<const Library*>& libraries);
