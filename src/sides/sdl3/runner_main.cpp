// sdl-sfml-sdl3 sdl3 trial WORKLOAD SECONDS SPRITES
// sdl-sfml-sdl3 sdl3 count WORKLOAD FRAMES SPRITES
// sdl-sfml-sdl3 sdl3 snapshot DIRECTORY
// sdl-sfml-sdl3 sdl3 libraries
// sdl-sfml-sdl3 sdl3 describe
//
// The SDL3 side of sdl-sfml-bench, in a process of its own: SDL3 exports the
// names SDL 1.2 and SDL2 do. The benchmark starts it for each SDL3 trial,
// beside its own executable; programs/runner.h tells what it answers.

#include "programs/runner.h"
#include "sides/sdl3/library.h"

int main(int argc, char** argv)
{
    return RunnerMain(argc, argv, {&kLibrarySDL3});
}
