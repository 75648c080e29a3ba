#include "programs/runner.h"

#include "sides/shared/counted_work.h"

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void DieOfTheSignal(int signal)
{
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// SDL 1.2 puts a "parachute" on the fatal signals that have no handler: it
// calls SDL_Quit from the signal handler, which, when the crash came in the
// middle of an Xlib call, waits forever on the lock that call holds (seen
// here: SIGSEGV in SDL_Flip's XSync). A runner dies of its signal instead,
// and the benchmark counts a failed trial. A handler already there (a
// sanitizer's) is left to report the crash.
void DieOfFatalSignals()
{
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGQUIT}) {
        struct sigaction current = {};
        sigaction(signal, nullptr, &current);
        if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction action = {};
        action.sa_handler = DieOfTheSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

// A timed trial of so many seconds, or, with countedFrames above 0, a
// counted one of so many frames.
int RunTrial(TestFunction test, double seconds, int countedFrames, int sprites)
{
    FrameTimes times;
    PrepareFrameTimes(times, seconds);
    Trial trial;
    trial.seconds = seconds;
    trial.sprites = sprites;
    trial.frameTimes = &times;
    trial.countedFrames = countedFrames;
    const int frames = test(trial);
    std::printf("frames %d\n", frames);
    for (const FrameTimes::Clock::time_point& shown : times.shown)
        std::printf("%lld\n", static_cast<long long>(std::chrono::nanoseconds(shown - times.start).count()));
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

int WriteLibraries(const LoadedLibraries& libraries)
{
    for (const LoadedLibrary& library : libraries) {
        std::printf("library %s\n", library.name.c_str());
        if (!library.file.empty())
            std::printf("file %s\n", library.file.c_str());
        if (!library.version.empty())
            std::printf("version %s\n", library.version.c_str());
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

int RunnerMain(int argc, char** argv, const std::vector<RunnerSide>& sides, const char* usage)
{
    InstallStopHandlers();
    DieOfFatalSignals();
    // A benchmark that dies leaves no window drawing behind it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const RunnerSide* side = nullptr;
    for (const RunnerSide& served : sides)
        if (argc >= 3 && std::strcmp(argv[1], served.key) == 0)
            side = &served;
    const auto badCommandLine = [usage]() {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    };
    if (!side)
        return badCommandLine();
    const std::string command = argv[2];
    if (argc == 3 && command == "libraries")
        return WriteLibraries(side->libraries());
    if (argc == 4 && command == "snapshot") {
        std::string error;
        if (side->saveSnapshots(argv[3], error))
            return 0;
        std::printf("%s\n", error.c_str());
        return 1;
    }
    if (argc != 6 || (command != "trial" && command != "count"))
        return badCommandLine();
    int workload = -1;
    for (int i = 0; i < kWorkloadCount; ++i)
        if (std::strcmp(argv[3], kWorkloadNames[i]) == 0)
            workload = i;
    char* end = nullptr;
    const bool counted = command == "count";
    // A counted trial's frames, or a timed one's seconds.
    const double length = counted ? static_cast<double>(std::strtol(argv[4], &end, 10)) : std::strtod(argv[4], &end);
    const bool lengthRead = *end == '\0' && length > 0 && (!counted || length <= kMaxCountedFrames);
    const long sprites = std::strtol(argv[5], &end, 10);
    if (workload < 0 || !lengthRead || *end != '\0' || sprites < 1 || sprites > 1000000)
        return badCommandLine();
    return RunTrial(side->tests[workload], counted ? 1.0 : length, counted ? static_cast<int>(length) : 0,
                    static_cast<int>(sprites));
}
