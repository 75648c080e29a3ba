/*
 * Runs the SDL2 runner as a child process and turns what it prints into trial results, snapshot
 * errors or a description. The three requests share one path: arguments go in on the command line,
 * standard output is gathered until it closes, and the exit status decides whether the text is
 * parsed. Calls block until the child has ended, while stop requests are still passed on.
 */
#include "tables/sdl2_runner.h"

#include "sides/shared/stop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <sstream>
#include <vector>

extern char** environ;

namespace {

struct RunnerOutput {
    bool started = false;
    int status = -1;  // as waitpid gives it
    std::string text;

    // Started, and ended of itself with status 0.
    bool Succeeded() const { return started && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Starts the runner with the arguments and collects its standard output
// until it ends. A stop request is passed on to it once.
RunnerOutput RunRunner(const std::vector<std::string>& arguments)
{
    RunnerOutput output;
    const std::string path = Sdl2RunnerPath();
    // These pointers borrow from path and arguments, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the runner, apart from the copy that dup2 makes as
    // its standard output. On failure, started stays false.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    pid_t runner = -1;
    output.started = posix_spawn(&runner, path.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the write end must go before reading, or the pipe would never report its end and
    // the loop would not finish.
    close(pipeEnds[1]);
    if (output.started) {
        bool stopPassedOn = false;
        char buffer[65536];
        for (;;) {
            if (StopRequested() && !stopPassedOn) {
                kill(runner, SIGTERM);
                stopPassedOn = true;
            }
            pollfd readable = {pipeEnds[0], POLLIN, 0};
            // The 50 ms limit brings the loop back to the stop check even while the runner prints
            // nothing.
            if (poll(&readable, 1, 50) <= 0)
                continue;
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got > 0)
                output.text.append(buffer, static_cast<size_t>(got));
            else if (got == 0 || errno != EINTR)
                break;
        }
        // Collects the exit status that Succeeded needs and leaves no zombie; a wait broken by a
        // signal is taken up again.
        while (waitpid(runner, &output.status, 0) < 0 && errno == EINTR) {
        }
    }
    close(pipeEnds[0]);
    return output;
}

}  // namespace

std::string Sdl2RunnerPath()
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return "sdl-sfml-sdl2";
    std::string path(self, static_cast<size_t>(length));
    // "/opt/bench/main" gives "/opt/bench/sdl-sfml-sdl2": the slash is kept by the + 1.
    return path.substr(0, path.rfind('/') + 1) + "sdl-sfml-sdl2";
}

int RunTrialInSdl2Runner(const char* workload, const Trial& trial)
{
    char seconds[32];
    // 17 significant digits carry a double through text and back unchanged.
    std::snprintf(seconds, sizeof seconds, "%.17g", trial.seconds);
    const RunnerOutput output = RunRunner({"trial", workload, seconds, std::to_string(trial.sprites)});
    if (!output.Succeeded())
        return kFailedTest;
    std::istringstream lines(output.text);
    std::string word;
    int frames = 0;
    // The output must open with "frames" and a count, such as "frames 120"; the numbers after it
    // are read as nanosecond offsets, one per shown frame.
    if (!(lines >> word >> frames) || word != "frames")
        return kFailedTest;
    if (trial.frameTimes) {
        FrameTimes& times = *trial.frameTimes;
        // The runner's clock and ours are the same monotonic clock; only the
        // offsets from the timer's start matter.
        times.start = FrameTimes::Clock::now();
        long long nanoseconds = 0;
        while (lines >> nanoseconds)
            times.shown.push_back(times.start + std::chrono::nanoseconds(nanoseconds));
    }
    return frames;
}

bool SaveSnapshotsInSdl2Runner(const std::string& directory, std::string& error)
{
    const RunnerOutput output = RunRunner({"snapshot", directory});
    if (!output.started) {
        error = "cannot start " + Sdl2RunnerPath();
        return false;
    }
    if (output.Succeeded())
        return true;
    // Only the first line becomes the reason; without a line break, find returns npos and the
    // whole text is taken.
    error = output.text.substr(0, output.text.find('\n'));
    if (error.empty())
        error = "the SDL2 runner failed";
    return false;
}

std::optional<Sdl2Description> DescribeSdl2()
{
    const RunnerOutput output = RunRunner({"probe"});
    if (!output.Succeeded())
        return std::nullopt;
    Sdl2Description description;
    std::istringstream lines(output.text);
    std::string key, value;
    // Reads word pairs; a value other than the version's lands in renderer, which stays empty if
    // none follows.
    while (lines >> key >> value)
        (key == "version" ? description.version : description.renderer) = value;
    return description;
}
