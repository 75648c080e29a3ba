// RUNNER KEY trial WORKLOAD SECONDS SPRITES
// RUNNER KEY count WORKLOAD FRAMES SPRITES
// RUNNER KEY snapshot DIRECTORY
// RUNNER KEY libraries
// RUNNER KEY describe
//
// The runner of a library drawn only in a process of its own, as
// sdl-sfml-sdl2 is SDL2's: built once per such library, with the library's
// served_library.cpp beside it. programs/runner.h tells what it answers.

#include "programs/runner.h"
#include "sides/shared/served_library.h"

int main(int argc, char** argv)
{
    return RunnerMain(argc, argv, {&ServedLibrary()});
}
