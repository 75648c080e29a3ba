// sdl-sfml-sdl2 sdl2 trial WORKLOAD SECONDS SPRITES
// sdl-sfml-sdl2 sdl2 count WORKLOAD FRAMES SPRITES
// sdl-sfml-sdl2 sdl2 snapshot DIRECTORY
// sdl-sfml-sdl2 sdl2 libraries
// sdl-sfml-sdl2 sdl2 probe
//
// The SDL2 side of sdl-sfml-bench, in a process of its own: SDL 1.2 and SDL2
// export the same names and cannot share one. The benchmark starts it for
// each SDL2 trial, beside its own executable; programs/runner.h tells what
// it answers. probe, SDL2's alone, writes "renderer NAME", the renderer
// SDL2 chooses here (it opens a window to ask).

#include "programs/runner.h"
#include "sides/sdl2/alpha_sprites.h"
#include "sides/sdl2/dynamic_text.h"
#include "sides/sdl2/frame.h"
#include "sides/sdl2/libraries.h"
#include "sides/sdl2/rotating_sprites.h"
#include "sides/sdl2/snapshot.h"
#include "sides/sdl2/static_text.h"
#include "sides/sdl2/traits.h"

#include <cstdio>
#include <cstring>

namespace {

bool SaveSnapshots(const std::string& directory, std::string& error)
{
    return SaveSnapshotsSDL2(MakeScene(), directory, error);
}

int Probe()
{
    WindowSDL2 window = StartSDL2();
    SDL_RendererInfo info;
    if (window.renderer && SDL_GetRendererInfo(window.renderer, &info) == 0)
        std::printf("renderer %s\n", info.name);
    if (window.renderer)
        StopSDL2(window);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kTraitsSDL2.key) == 0 && std::strcmp(argv[2], "probe") == 0)
        return Probe();
    const RunnerSide sdl2 = {kTraitsSDL2.key,
                             {SpritesSDL2, AlphaSpritesSDL2, RotatingSpritesSDL2, StaticTextSDL2, DynamicTextSDL2},
                             SaveSnapshots,
                             LibrariesSDL2};
    return RunnerMain(argc, argv, {sdl2}, "sdl-sfml-sdl2 sdl2 trial WORKLOAD SECONDS SPRITES | count WORKLOAD FRAMES SPRITES | snapshot DIRECTORY | "
                                          "libraries | probe");
}
