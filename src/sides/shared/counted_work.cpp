#include "sides/shared/counted_work.h"

#include "sides/shared/random.h"

#include <valgrind/callgrind.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The X server's state and CPU time so far, from /proc; false once it is
// gone.
bool ServerCpuTime(const std::string& pid, char& state, unsigned long long& ticks)
{
    std::ifstream file("/proc/" + pid + "/stat");
    std::string text;
    if (!std::getline(file, text) || text.rfind(')') == std::string::npos)
        return false;
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string skipped;
    unsigned long long user = 0, system = 0;
    fields >> state;
    for (int field = 4; field <= 13; ++field)
        fields >> skipped;
    fields >> user >> system;
    ticks = user + system;
    return static_cast<bool>(fields);
}

// Waits until the X server has drawn every request this process sent it:
// asleep, its CPU time still, over 50 ms (the process sends nothing
// meanwhile). At most 10 s.
void WaitForIdleServer(const std::string& pid)
{
    unsigned long long last = 0;
    int stillFor = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stillFor < 10 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        char state = '?';
        unsigned long long ticks = 0;
        if (!ServerCpuTime(pid, state, ticks))
            return;
        stillFor = state == 'S' && ticks == last ? stillFor + 1 : 0;
        last = ticks;
    }
}

// With a counted X server (its pid in SDL_SFML_BENCH_COUNTED_X_SERVER,
// Valgrind's vgdb in SDL_SFML_BENCH_VGDB, both set by the benchmark), its
// callgrind is told the command once the server has drawn what came
// before, so that its count starts, ends and parts with the frames.
void TellCountedXServer(std::vector<std::string> command)
{
    const char* pid = std::getenv("SDL_SFML_BENCH_COUNTED_X_SERVER");
    const char* vgdb = std::getenv("SDL_SFML_BENCH_VGDB");
    if (!pid || !vgdb || std::string(pid).find_first_not_of("0123456789") != std::string::npos)
        return;
    WaitForIdleServer(pid);
    command.insert(command.begin(), {vgdb, std::string("--pid=") + pid});
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // What vgdb says goes nowhere: the runner's output is its frames.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    int status = 0;
    if (posix_spawn(&child, vgdb, &quiet, nullptr, argv.data(), environ) == 0)
        waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&quiet);
}

}  // namespace

unsigned long CountedFrameTicks(int frame)
{
    // Multiplying first keeps the truncation from adding up: frame 3 gives 50, where 3 * (1000 /
    // 60) would give 48.
    return static_cast<unsigned long>(frame) * 1000 / 60;
}

float CountedFrameSeconds(int frame)
{
    return static_cast<float>(frame) / 60.0f;
}

void StartCountingWork()
{
    TellCountedXServer({"instrumentation", "on"});
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
}

void EndCountedFrame()
{
    CALLGRIND_DUMP_STATS;
    TellCountedXServer({"dump"});
}

void StopCountingWork()
{
    CALLGRIND_STOP_INSTRUMENTATION;
    TellCountedXServer({"instrumentation", "off"});
}

void SeedGeneratorForTrial(const Trial& trial)
{
    if (CountsWork(trial))
        std::srand(kCountedSeed);
    else
        SeedGeneratorFromCalendar();
}
