// sdl-sfml-sdl2 sdl2 trial WORKLOAD SECONDS SPRITES
// sdl-sfml-sdl2 sdl2 count WORKLOAD FRAMES SPRITES
// sdl-sfml-sdl2 sdl2 snapshot DIRECTORY
// sdl-sfml-sdl2 sdl2 libraries
// sdl-sfml-sdl2 sdl2 describe
//
// The SDL2 side of sdl-sfml-bench, in a process of its own: SDL 1.2 and SDL2
// export the same names and cannot share one. The benchmark starts it for
// each SDL2 trial, beside its own executable; programs/runner.h tells what
// it answers.

#include "programs/runner.h"
#include "sides/sdl2/library.h"

int main(int argc, char** argv)
{
    return RunnerMain(argc, argv, {&kLibrarySDL2});
}
