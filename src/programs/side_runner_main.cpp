// sdl-sfml-side SIDE trial WORKLOAD SECONDS SPRITES
// sdl-sfml-side SIDE count WORKLOAD FRAMES SPRITES
// sdl-sfml-side SIDE snapshot DIRECTORY
// sdl-sfml-side SIDE libraries
// sdl-sfml-side SIDE describe
//
// The sides the benchmark draws in its own process, in a process of their
// own, for a side drawn through another build of its library: the benchmark
// starts it with the build's folder first in the dynamic linker's path,
// beside its own executable; programs/runner.h tells what it answers.

#include "programs/runner.h"
#include "tables/libraries.h"

int main(int argc, char** argv)
{
    std::vector<const Library*> served;
    for (const RegisteredLibrary& library : Libraries())
        if (library.inProcess)
            served.push_back(library.inProcess);
    return RunnerMain(argc, argv, served);
}
