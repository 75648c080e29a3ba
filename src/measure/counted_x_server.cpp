#include "measure/counted_x_server.h"

#include "measure/callgrind_profile.h"
#include "sides/shared/stop.h"
#include "tables/side_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

extern char** environ;

namespace {

// Xvfb writes its display's number here once it takes clients.
constexpr int kDisplayFd = 3;

// The screen every counted X server has: the size and depth the tests' own
// display has.
const char* kScreen = "1280x1024x24";

// How long the server may take to start, and to write its file once told
// to end, under Valgrind on a busy machine: as long as a side's runner
// beside it, and a minute more to start.
double StartSeconds()
{
    return RunnerLimitSeconds(60);
}

std::chrono::steady_clock::time_point SecondsFromNow(double seconds)
{
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// The display's number as the server writes it ("12\n"); empty where it
// wrote none in time, or a stop was requested first.
std::string ReadDisplay(int fd)
{
    std::string text;
    const auto limit = SecondsFromNow(StartSeconds());
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < limit && !StopRequested()) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    const std::string number = text.substr(0, text.find('\n'));
    return !number.empty() && number.find_first_not_of("0123456789") == std::string::npos ? ":" + number : "";
}

}  // namespace

CountedXServer::CountedXServer(const std::string& valgrind, const std::string& xvfb, const std::string& profileFile,
                               bool simulateCaches)
    : vgdb_((std::filesystem::path(valgrind).parent_path() / "vgdb").string()), profileFile_(profileFile), xvfb_(xvfb)
{
    const std::vector<std::string> words = {valgrind,
                                            "--tool=callgrind",
                                            "--instr-atstart=no",
                                            "--callgrind-out-file=" + profileFile,
                                            std::string("--cache-sim=") + (simulateCaches ? "yes" : "no"),
                                            "-q",
                                            xvfb,
                                            "-displayfd",
                                            std::to_string(kDisplayFd),
                                            "-nolisten",
                                            "tcp",
                                            "-noreset",
                                            "-screen",
                                            "0",
                                            kScreen};
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        failure_ = "cannot make a pipe for the X server";
        return;
    }
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    server_ = fork();
    if (server_ == 0) {
        // The server goes with the thread that started it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (ready[1] == kDisplayFd)
            fcntl(kDisplayFd, F_SETFD, 0);
        else
            dup2(ready[1], kDisplayFd);
        dup2(nowhere, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    close(ready[1]);
    if (nowhere >= 0)
        close(nowhere);
    if (server_ > 0)
        display_ = ReadDisplay(ready[0]);
    close(ready[0]);
    if (display_.empty())
        failure_ = StopRequested() ? "interrupted" : "the X server (" + xvfb + " under valgrind) did not start";
}

CountedXServer::~CountedXServer()
{
    if (server_ > 0) {
        kill(server_, SIGKILL);
        waitpid(server_, nullptr, 0);
    }
}

std::vector<std::string> CountedXServer::RunnerVariables() const
{
    return {"DISPLAY=" + display_, "SDL_SFML_BENCH_COUNTED_X_SERVER=" + std::to_string(server_),
            "SDL_SFML_BENCH_VGDB=" + vgdb_};
}

std::optional<WorkBreakdown> CountedXServer::WorkIn(const std::vector<int>& frames, std::string& error) const
{
    std::vector<std::string> files;
    for (const int frame : frames)
        files.push_back(CountedFrameFile(profileFile_, frame));
    // A frame's end that never reached the server left no file of it.
    if (!files.empty() && !std::filesystem::exists(files.front())) {
        error = "the X server counted nothing: its marks never reached it (is vgdb there, beside valgrind?)";
        return std::nullopt;
    }
    std::optional<WorkBreakdown> work = ReadCallgrindProfiles(files, xvfb_, error);
    if (!work)
        error = "the X server's " + error;
    return work;
}

std::string XServerPartName(const std::string& library)
{
    return "X server: " + library;
}

void AddXServerWork(WorkBreakdown& side, const WorkBreakdown& server)
{
    side.instructions += server.instructions;
    side.cycles += server.cycles;
    side.otherFunctionsCycles += server.otherFunctionsCycles;
    for (LibraryWork library : server.libraries) {
        library.name = XServerPartName(library.name);
        library.program = false;
        side.libraries.push_back(library);
    }
    for (FunctionWork function : server.functions) {
        function.library = XServerPartName(function.library);
        side.functions.push_back(function);
    }
    side.otherFunctions += server.otherFunctions;
    RankWork(side);
}
