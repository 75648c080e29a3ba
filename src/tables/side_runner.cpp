#include "tables/side_runner.h"

#include "sides/shared/scene.h"
#include "sides/shared/stop.h"
#include "tables/libraries.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

extern char** environ;

namespace {

// Under callgrind a side's runner took up to 15 s to start on this
// project's machine, and up to 10 s a frame of the default sprites: a count
// is given forty times the one and a dozen times the other, and a frame of
// more sprites more in proportion, so that no slow or busy machine cuts a
// count short.
double CountSeconds(int frames, int sprites)
{
    const double perFrame = 120 * std::max(1.0, static_cast<double>(sprites) / kSpriteCount);
    return 600 + perFrame * (frames + 1);
}

// One frame of each workload, each set up anew.
constexpr double kSnapshotsSeconds = 120;

// What the check before the first window asks of a runner; its limit is
// the fixed minute, whatever the machine.
const char* const kNamingLibraries = "to name the libraries it loads";

// How long a runner that was told to stop may take to end: one whose
// library hangs never reads the request, and is then killed.
constexpr double kStopGraceSeconds = 10;

// What a runner was asked to do, and the time it is given for it.
struct RunnerTask {
    std::string asked;  // "to name the libraries it loads", for the line that says it hung
    double limitSeconds = 0;
};

// A task whose work takes up to workSeconds at the slowest.
RunnerTask TaskOf(std::string asked, double workSeconds)
{
    return {std::move(asked), RunnerLimitSeconds(workSeconds)};
}

struct RunnerOutput {
    std::string program;  // the runner's path
    std::string name;     // "sdl-sfml-side", "sdl-sfml-side under valgrind"
    bool started = false;
    bool stopped = false;  // a stop request came before it ended, or before it could start
    std::string hung;      // where it outlived its time limit and was killed, the line that says so
    int status = -1;  // as waitpid gives it
    std::string text;
    std::string errors;  // only where they were asked for

    // Started, and ended of itself with status 0.
    bool Succeeded() const { return started && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// This process's environment, with the side's folder first in the dynamic
// linker's path where it has one. Every function is bound as the runner
// starts, so that a build lacking one the side calls is refused then,
// before any window, and not in the middle of a trial.
std::vector<std::string> RunnerEnvironment(const Side& side)
{
    std::vector<std::string> variables;
    const std::string& folder = side.folder;
    std::string searched;
    if (!folder.empty()) {
        searched = "LD_LIBRARY_PATH=" + folder;
        variables.push_back("LD_BIND_NOW=1");
    }
    for (char** variable = environ; *variable; ++variable) {
        const std::string text = *variable;
        if (folder.empty() || (text.rfind("LD_LIBRARY_PATH=", 0) != 0 && text.rfind("LD_BIND_NOW=", 0) != 0)) {
            variables.push_back(text);
        } else if (text.rfind("LD_LIBRARY_PATH=", 0) == 0 && text.size() > 16) {
            searched += ":" + text.substr(16);
        }
    }
    if (!searched.empty())
        variables.push_back(searched);
    return variables;
}

// "libSDL" for "libSDL-1.2.so.0": the start of the file names its family
// shares (libSDL2-2.0.so.0, libSDL3.so.0, libSDL_ttf-2.0.so.0).
std::string FamilyOf(const std::string& fileName)
{
    size_t end = 0;
    while (end < fileName.size() && std::isalpha(static_cast<unsigned char>(fileName[end])))
        ++end;
    return fileName.substr(0, end);
}

// Appends what is readable on fd to text; false once it has ended.
bool ReadSome(int fd, std::string& text)
{
    char buffer[65536];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0)
        text.append(buffer, static_cast<size_t>(got));
    return got > 0 || (got < 0 && errno == EINTR);
}

// "3 s", "60 s", "1.5 s".
std::string SecondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

// Reads what the pipes hold into output, waiting up to waitMs for some;
// a pipe at its end is closed off (its fd made negative, which poll skips).
void ReadPipes(pollfd (&pipes)[2], int waitMs, RunnerOutput& output)
{
    if (poll(pipes, 2, waitMs) <= 0)
        return;
    for (int i = 0; i < 2; ++i)
        if (pipes[i].fd >= 0 && pipes[i].revents != 0 && !ReadSome(pipes[i].fd, i == 0 ? output.text : output.errors))
            pipes[i].fd = -1;
}

// Collects the runner's standard output (and its error stream, where
// errors is open) into output until it ends. A stop request is passed on
// to it once; a runner that is still there kStopGraceSeconds later, or
// that outlives its task's limit, is killed. Once it has ended, what its
// pipes hold is read, but not waited for: a process it started may hold
// them open.
void CollectUntilEnd(pid_t runner, int out, int errors, const RunnerTask& task, RunnerOutput& output)
{
    using Clock = std::chrono::steady_clock;
    const auto secondsSince = [](Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    };
    const auto started = Clock::now();
    std::optional<Clock::time_point> stopPassedOn;
    pollfd pipes[2] = {{out, POLLIN, 0}, {errors, POLLIN, 0}};
    bool ended = false;
    while (!ended) {
        if (StopRequested() && !stopPassedOn) {
            kill(runner, SIGTERM);
            stopPassedOn = Clock::now();
            output.stopped = true;
        }
        const bool outlived = secondsSince(started) > task.limitSeconds;
        if (outlived)
            output.hung = "the runner " + output.name + ", asked " + task.asked + ", hung: killed after " +
                          SecondsText(task.limitSeconds);
        if (outlived || (stopPassedOn && secondsSince(*stopPassedOn) > kStopGraceSeconds)) {
            kill(runner, SIGKILL);
            while (waitpid(runner, &output.status, 0) < 0 && errno == EINTR) {
            }
            return;
        }
        ReadPipes(pipes, 50, output);
        ended = waitpid(runner, &output.status, WNOHANG) == runner;
    }
    for (size_t had = SIZE_MAX; had != output.text.size() + output.errors.size();) {
        had = output.text.size() + output.errors.size();
        ReadPipes(pipes, 0, output);
    }
}

// Starts the program with its standard output (and its error stream, where
// errors is open) on those pipes. It dies with this process, killed however
// this one ends: a runner whose library hangs as it loads would otherwise
// outlive a program killed meanwhile, for ever. The process id, or -1 where
// it could not be started (the reason, exec's, in errno).
pid_t SpawnTiedToThisProcess(const std::string& path, char* const* argv, char* const* envp, int out, int errors)
{
    int failed[2];
    if (pipe2(failed, O_CLOEXEC) != 0)
        return -1;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // Only what is safe between fork and exec in a process of threads.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        dup2(out, STDOUT_FILENO);
        if (errors >= 0)
            dup2(errors, STDERR_FILENO);
        execve(path.c_str(), argv, envp);
        const int error = errno;
        (void)!write(failed[1], &error, sizeof error);
        _exit(127);
    }
    close(failed[1]);
    int error = 0;
    const bool execFailed = child > 0 && read(failed[0], &error, sizeof error) == sizeof error;
    close(failed[0]);
    if (execFailed) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        errno = error;
        return -1;
    }
    return child;
}

// Starts the side's runner with the arguments, under the command given
// first (with its own arguments) where one is, and collects its standard
// output (and its error stream, where asked) until it ends, or until it
// hangs: a library that never returns ends its runner, not the program. The
// variables given are added to the runner's environment. None is started
// once a stop is requested.
RunnerOutput RunRunner(const Side& side, const RunnerTask& task, const std::vector<std::string>& arguments,
                       bool collectErrors, const std::vector<std::string>& under = {},
                       const std::vector<std::string>& added = {})
{
    RunnerOutput output;
    output.program = RunnerPath(side);
    const std::string& path = under.empty() ? output.program : under.front();
    const auto fileName = [](const std::string& file) { return file.substr(file.rfind('/') + 1); };
    output.name = fileName(output.program) + (under.empty() ? "" : " under " + fileName(path));
    std::vector<char*> argv;
    for (const std::string& word : under)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(const_cast<char*>(output.program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // An added variable takes the place of the one of its name (DISPLAY).
    std::vector<std::string> variables = RunnerEnvironment(side);
    for (const std::string& variable : added) {
        const std::string name = variable.substr(0, variable.find('=') + 1);
        variables.erase(std::remove_if(variables.begin(), variables.end(),
                                       [&name](const std::string& had) { return had.rfind(name, 0) == 0; }),
                        variables.end());
        variables.push_back(variable);
    }
    std::vector<char*> envp;
    for (const std::string& variable : variables)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    output.stopped = StopRequested();
    int outPipe[2], errorPipe[2] = {-1, -1};
    if (output.stopped || pipe2(outPipe, O_CLOEXEC) != 0)
        return output;
    if (collectErrors && pipe2(errorPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return output;
    }
    const pid_t runner = SpawnTiedToThisProcess(path, argv.data(), envp.data(), outPipe[1], errorPipe[1]);
    output.started = runner > 0;
    close(outPipe[1]);
    if (collectErrors)
        close(errorPipe[1]);
    if (output.started)
        CollectUntilEnd(runner, outPipe[0], errorPipe[0], task, output);
    close(outPipe[0]);
    if (collectErrors)
        close(errorPipe[0]);
    return output;
}

// The last line that says something, of the runner's error stream or its
// output, without the program's name that the dynamic linker puts first.
std::string FailureOf(const RunnerOutput& output)
{
    if (output.stopped)
        return "interrupted";
    if (!output.started)
        return "cannot start " + output.program;
    std::istringstream lines(output.errors.empty() ? output.text : output.errors);
    std::string reason;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            reason = line;
    if (const size_t at = reason.find(": error while loading shared libraries: "); at != std::string::npos)
        reason = reason.substr(at + 2);
    else if (const size_t lookup = reason.find(": symbol lookup error: "); lookup != std::string::npos)
        reason = reason.substr(lookup + 2);
    if (!output.hung.empty())
        return output.hung;
    if (!reason.empty())
        return reason;
    if (output.started && WIFSIGNALED(output.status))
        return std::string("the runner died of ") + strsignal(WTERMSIG(output.status));
    return "the runner failed";
}

}  // namespace

double RunnerLimitSeconds(double workSeconds)
{
    // A test hook, not a setting: the tests of a runner that hangs set it
    // so as to wait seconds for the line that says so, not minutes.
    const char* hook = std::getenv("SDL_SFML_BENCH_RUNNER_LIMIT_SECONDS");
    if (hook && std::atof(hook) > 0)
        return std::atof(hook);
    return 60 + workSeconds;
}

std::string RunnerPath(const Side& side)
{
    const char* program = TraitsOf(side).runner;
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return program;
    std::string path(self, static_cast<size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + program;
}

int RunTrialInRunner(const Side& side, const char* workload, const Trial& trial)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.17g", trial.seconds);
    const RunnerOutput output =
        RunRunner(side, TaskOf(std::string("to time a trial of ") + workload, 2 * trial.seconds),
                  {LibraryKey(side), "trial", workload, seconds, std::to_string(trial.sprites)}, false);
    if (!output.Succeeded())
        return kFailedTest;
    std::istringstream lines(output.text);
    std::string word;
    int frames = 0;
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

std::optional<CountedTrial> CountTrialInRunner(const Side& side, const char* workload, int frames, int sprites,
                                               bool simulateCaches,
                                               const std::string& valgrind, const std::string& directory,
                                               const std::vector<std::string>& variables, std::string& error)
{
    const std::string outFile = directory + "/" + side.key + "-" + workload + ".callgrind";
    const RunnerOutput output =
        RunRunner(side,
                  TaskOf("to count " + std::to_string(frames) + (frames == 1 ? " frame" : " frames") + " of " +
                             workload,
                         CountSeconds(frames, sprites)),
                  {LibraryKey(side), "count", workload, std::to_string(frames), std::to_string(sprites)}, true,
                  {valgrind, "--tool=callgrind", "--instr-atstart=no", "--callgrind-out-file=" + outFile,
                   std::string("--cache-sim=") + (simulateCaches ? "yes" : "no"), "--error-exitcode=0", "-q"},
                  variables);
    if (!output.Succeeded()) {
        error = FailureOf(output);
        return std::nullopt;
    }
    CountedTrial counted{0, outFile};
    std::istringstream lines(output.text);
    std::string word;
    if (!(lines >> word >> counted.frames) || word != "frames" || counted.frames < 1) {
        error = "the runner drew no frame";
        return std::nullopt;
    }
    return counted;
}

bool SaveSnapshotsInRunner(const Side& side, const std::string& directory, std::string& error)
{
    const RunnerOutput output =
        RunRunner(side, TaskOf("to draw the snapshots", kSnapshotsSeconds), {LibraryKey(side), "snapshot", directory},
                  false);
    if (output.Succeeded())
        return true;
    error = FailureOf(output);
    return false;
}

std::optional<LoadedLibraries> LibrariesInRunner(const Side& side, std::string& error)
{
    const RunnerOutput output = RunRunner(side, TaskOf(kNamingLibraries, 0), {LibraryKey(side), "libraries"}, true);
    if (!output.Succeeded()) {
        error = FailureOf(output);
        return std::nullopt;
    }
    LoadedLibraries libraries;
    std::istringstream lines(output.text);
    for (std::string line; std::getline(lines, line);) {
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "library")
            libraries.push_back({value, "", ""});
        else if (!libraries.empty() && key == "file")
            libraries.back().file = value;
        else if (!libraries.empty() && key == "version")
            libraries.back().version = value;
    }
    return libraries;
}

std::optional<FailingLibrary> LibraryFailingInRunner(const Side& side)
{
    // The dynamic linker says which library each one it loads by name was
    // loaded by, whether it found it, and each one it starts; the last of
    // the side's family it reached is where the runner failed.
    const RunnerOutput output =
        RunRunner(side, TaskOf(kNamingLibraries, 0), {LibraryKey(side), "libraries"}, true, {}, {"LD_DEBUG=files"});
    const std::string family = FamilyOf(LibraryFileName(side));
    const auto ofFamily = [&](const std::string& path) { return path.substr(path.rfind('/') + 1).rfind(family, 0) == 0; };
    std::string name, loader, started;
    bool found = false;
    std::istringstream lines(output.errors);
    for (std::string line; std::getline(lines, line);) {
        const size_t file = line.find("file="), by = line.find("dynamically loaded by "), init = line.find("calling init: ");
        if (file != std::string::npos && by != std::string::npos) {
            const std::string loaded = line.substr(file + 5, line.find(' ', file) - file - 5);
            const std::string caller = line.substr(by + 22, line.find(' ', by + 22) - by - 22);
            if (!ofFamily(loaded))
                continue;
            // A sanitizer that wraps dlopen is named as the caller: the
            // caller is then the family's library started last.
            name = loaded;
            loader = ofFamily(caller) || started.empty() ? caller : started;
            found = false;
        } else if (!name.empty() && line.find("file=" + name + " ") != std::string::npos &&
                   line.find("generating link map") != std::string::npos) {
            found = true;
        } else if (init != std::string::npos && ofFamily(line.substr(init + 14))) {
            started = line.substr(init + 14);
        }
    }
    if (name.empty())
        return std::nullopt;
    if (found)
        return FailingLibrary{started.substr(started.rfind('/') + 1) == name ? started : name, ""};
    return FailingLibrary{loader, name};
}

std::optional<RecordFields> DescriptionInRunner(const Side& side)
{
    const RunnerOutput output =
        RunRunner(side, TaskOf("to describe its library", 0), {LibraryKey(side), "describe"}, false);
    if (!output.Succeeded())
        return std::nullopt;
    RecordFields fields;
    std::istringstream lines(output.text);
    for (std::string line; std::getline(lines, line);) {
        const size_t key = line.find(' '), value = key == std::string::npos ? key : line.find(' ', key + 1);
        if (line.compare(0, key, "field") == 0 && value != std::string::npos)
            fields.emplace_back(line.substr(key + 1, value - key - 1), line.substr(value + 1));
    }
    return fields;
}
