#include "programs/runner.h"

#include "io/picture_file.h"
#include "sides/shared/counted_work.h"

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// 0 once everything written to the standard output has gone out, 1 if any
// of it could not.
int OutputStatus()
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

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
    return OutputStatus();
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
    return OutputStatus();
}

int WriteDescription(const LibraryDescription& description)
{
    for (const auto& [name, value] : description.fields)
        std::printf("field %s %s\n", name.c_str(), value.c_str());
    return OutputStatus();
}

int SaveSnapshots(const Library& library, const std::string& directory)
{
    Frames frames;
    std::string error;
    bool saved = library.drawSnapshots(MakeScene(), frames, error);
    for (int w = 0; w < kWorkloadCount && saved; ++w) {
        const std::string file = directory + "/" + kWorkloadNames[w] + ".bmp";
        if (!SavePicture(frames[w], file)) {
            error = "cannot write " + file;
            saved = false;
        }
    }
    if (saved)
        return 0;
    std::printf("%s\n", error.c_str());
    return 1;
}

// "sdl-sfml-side sdl|sfml|allegro trial WORKLOAD SECONDS SPRITES | ..."
int BadCommandLine(const std::string& program, const std::vector<const Library*>& libraries)
{
    std::string keys;
    for (const Library* library : libraries)
        keys += (keys.empty() ? "" : "|") + std::string(library->traits->key);
    std::fprintf(stderr,
                 "usage: %s %s trial WORKLOAD SECONDS SPRITES | count WORKLOAD FRAMES SPRITES | snapshot DIRECTORY | "
                 "libraries | describe\n",
                 program.c_str(), keys.c_str());
    return 2;
}

// One command for the library served; program names the runner in a usage line.
int RunCommand(const Library& library, int argc, char** argv, const std::string& program,
               const std::vector<const Library*>& libraries)
{
    const std::string command = argv[2];
    if (argc == 3 && command == "libraries")
        return WriteLibraries(library.libraries());
    if (argc == 3 && command == "describe")
        return WriteDescription(library.describe());
    if (argc == 4 && command == "snapshot")
        return SaveSnapshots(library, argv[3]);
    if (argc != 6 || (command != "trial" && command != "count"))
        return BadCommandLine(program, libraries);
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
        return BadCommandLine(program, libraries);
    return RunTrial(library.workloads[static_cast<size_t>(workload)], counted ? 1.0 : length,
                    counted ? static_cast<int>(length) : 0, static_cast<int>(sprites));
}

}  // namespace

int RunnerMain(int argc, char** argv, const std::vector<const Library*>& libraries)
{
    InstallStopHandlers();
    DieOfFatalSignals();
    // A benchmark that dies leaves no window drawing behind it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "runner";
    const Library* library = nullptr;
    for (const Library* served : libraries)
        if (argc >= 3 && std::strcmp(argv[1], served->traits->key) == 0)
            library = served;
    if (!library)
        return BadCommandLine(program, libraries);
    const int status = RunCommand(*library, argc, argv, program, libraries);
    // What a library keeps between trials (SFML's fonts) goes while its
    // context is still there to take it.
    if (library->releaseCaches)
        library->releaseCaches();
    return status;
}
