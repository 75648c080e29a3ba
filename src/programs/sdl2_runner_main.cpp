// sdl-sfml-sdl2 trial WORKLOAD SECONDS SPRITES
// sdl-sfml-sdl2 probe
// sdl-sfml-sdl2 snapshot DIRECTORY
//
// The SDL2 side of sdl-sfml-bench, in a process of its own: SDL 1.2 and SDL2
// export the same names and cannot share one. The benchmark starts it for
// each SDL2 trial, beside its own executable, and reads what it writes on
// its standard output:
//   trial: "frames N", then one line per frame shown, the nanoseconds from
//          the timer's start to the frame's present;
//   probe: "version 2.26.5" and "renderer opengl", the renderer SDL2 chose;
//   snapshot: one frame of each workload from the snapshots' fixed scene,
//          as DIRECTORY/<workload>.bmp, and nothing on the output; when it
//          cannot, status 1 and the reason in one line.
// A stop signal ends the trial after the frame under way; the frames shown
// so far are written all the same. Status 2 for a bad command line.

#include "sides/sdl2/alpha_sprites.h"
#include "sides/sdl2/dynamic_text.h"
#include "sides/sdl2/rotating_sprites.h"
#include "sides/sdl2/snapshot.h"
#include "sides/sdl2/static_text.h"
#include "sides/shared/workloads.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const TestFunction kTests[kWorkloadCount] = {SpritesSDL2, AlphaSpritesSDL2, RotatingSpritesSDL2, StaticTextSDL2,
                                                 DynamicTextSDL2};

int Usage()
{
    std::fprintf(stderr, "usage: sdl-sfml-sdl2 trial WORKLOAD SECONDS SPRITES | probe | snapshot DIRECTORY\n");
    return 2;
}

int RunTrial(int workload, double seconds, int sprites)
{
    FrameTimes times;
    PrepareFrameTimes(times, seconds);
    Trial trial;
    trial.seconds = seconds;
    trial.sprites = sprites;
    trial.frameTimes = &times;
    const int frames = kTests[workload](trial);
    std::printf("frames %d\n", frames);
    for (const FrameTimes::Clock::time_point& shown : times.shown)
        std::printf("%lld\n", static_cast<long long>(std::chrono::nanoseconds(shown - times.start).count()));
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

int Probe()
{
    SDL_version linked;
    SDL_GetVersion(&linked);
    std::printf("version %d.%d.%d\n", linked.major, linked.minor, linked.patch);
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
    InstallStopHandlers();
    // A benchmark that dies leaves no window drawing behind it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (argc == 2 && std::strcmp(argv[1], "probe") == 0)
        return Probe();
    if (argc == 3 && std::strcmp(argv[1], "snapshot") == 0) {
        std::string error;
        if (SaveSnapshotsSDL2(MakeScene(), argv[2], error))
            return 0;
        std::printf("%s\n", error.c_str());
        return 1;
    }
    if (argc != 5 || std::strcmp(argv[1], "trial") != 0)
        return Usage();
    int workload = -1;
    for (int i = 0; i < kWorkloadCount; ++i)
        if (std::strcmp(argv[2], kWorkloadNames[i]) == 0)
            workload = i;
    char* end = nullptr;
    const double seconds = std::strtod(argv[3], &end);
    const bool secondsRead = *end == '\0' && seconds > 0;
    const long sprites = std::strtol(argv[4], &end, 10);
    if (workload < 0 || !secondsRead || *end != '\0' || sprites < 1 || sprites > 1000000)
        return Usage();
    return RunTrial(workload, seconds, static_cast<int>(sprites));
}
