// Where the trials run: finding a local X server's CPU, and the SDL side's
// trials placed on it while the SFML side's keep every CPU.

#include "measure/machine_state.h"
#include "measure/placement.h"
#include "support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace {

TEST(Placement, DisplayNumbersOfLocalDisplaysOnly)
{
    const struct {
        const char* display;
        std::optional<int> number;
    } cases[] = {
        {":99", 99}, {":0.0", 0}, {"unix:7", 7}, {":12.3", 12},
        {"localhost:10.0", std::nullopt}, {"", std::nullopt}, {":", std::nullopt}, {":x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalDisplayNumber(c.display), c.number) << c.display;
}

TEST(Placement, TheListeningSocketOfTheDisplayIsFoundInProcNetUnix)
{
    const std::string table =
        "Num       RefCount Protocol Flags    Type St Inode Path\n"
        "0000000011111111: 00000003 00000000 00000000 0001 03  1223\n"
        "0000000022222222: 00000003 00000000 00000000 0001 03 40001 /tmp/.X11-unix/X61\n"
        "00000000f9119f90: 00000002 00000000 00010000 0001 01 36670 /tmp/.X11-unix/X61\n"
        "00000000409c85d4: 00000002 00000000 00010000 0001 01 36669 @/tmp/.X11-unix/X62\n"
        "0000000033333333: 00000002 00000000 00010000 0001 01 50000 /tmp/.X11-unix/X610\n";
    const struct {
        int display;
        std::optional<unsigned long> inode;
    } cases[] = {
        {61, 36670},           // the listening one, not the connection
        {62, 36669},           // an abstract socket
        {610, 50000},          // not mistaken for 61
        {6, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListeningSocketInode(table, c.display), c.inode) << c.display;
    EXPECT_EQ(ListeningSocketInode("", 61), std::nullopt);
}

TEST(Placement, OnlyASetOfOneCpuNamesACpu)
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    EXPECT_EQ(SingleCpu(cpus), std::nullopt);
    CPU_SET(3, &cpus);
    EXPECT_EQ(SingleCpu(cpus), 3);
    CPU_SET(0, &cpus);
    EXPECT_EQ(SingleCpu(cpus), std::nullopt);
}

// The CPUs the main thread of a process may run on, as /proc lists them.
std::string AllowedCpus(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Cpus_allowed_list:", 0) == 0)
            return line.substr(line.find_first_not_of(" \t", 18));
    return "";
}

TEST(Placement, SdlTrialsRunOnThePinnedServersCpuAndSfmlTrialsOnEvery)
{
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    if (CPU_COUNT(&mine) < 2)
        GTEST_SKIP() << "one CPU: nothing to place";
    int last = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mine))
            last = cpu;
    const std::string every = AllowedCpus(getpid());

    ScopedXvfb server(1280, 1024);
    ProgramCall envCall;
    envCall.arguments = {"--env"};
    envCall.environment = {"DISPLAY=" + server.display()};
    envCall.timeLimitSeconds = 30;
    EXPECT_NE(RunProgram(envCall).output.find("placement: none: the X server is not pinned to one CPU\n"),
              std::string::npos);

    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(last, &one);
    ASSERT_EQ(sched_setaffinity(server.pid(), sizeof one, &one), 0);
    EXPECT_NE(RunProgram(envCall).output.find("x_server_cpu: " + std::to_string(last) + "\n"), std::string::npos);

    ScopedWorkDir dir(InputFilesWithout(""));
    ProgramCall call;
    call.arguments = {"--tests", "static-text", "--seconds", "1", "--no-wait", "--verbose"};
    call.environment = {"DISPLAY=" + server.display()};
    call.timeLimitSeconds = 60;
    std::set<std::string> duringSdl, duringSfml;
    call.watch = [&](const WatchedProgram& program) {
        const bool sdlDone = program.errors.find("static-text, SDL:") != std::string::npos;
        const bool sfmlDone = program.errors.find("static-text, SFML:") != std::string::npos;
        if (!sfmlDone)
            (sdlDone ? duringSfml : duringSdl).insert(AllowedCpus(program.pid));
    };
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;
    // The SDL trial's line comes out before the SFML trial places its thread,
    // so the first looks after it may still see the SDL trial's CPU.
    EXPECT_EQ(duringSdl.count(std::to_string(last)), 1u) << "the SDL trial never ran on the server's CPU";
    EXPECT_EQ(duringSfml.count(every), 1u) << "the SFML trial did not get every CPU back";
}

// The CPU time of another process, from its /proc/PID/stat line: the
// fourteenth and fifteenth fields, counted after the name, which may hold
// spaces and parentheses.
TEST(MachineState, CpuSecondsAreReadFromTheStatLineAfterTheName)
{
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"6655 (Xvfb) S 6642 6642 6642 0 -1 4194560 5000 0 0 0 250 120 0 0 20 0 1 0", 3.7},
        {"77 (a (b) c) R 1 1 1 0 -1 0 0 0 0 0 7 3 0 0", 0.1},
        {"77 (short) R 1 1", std::nullopt},
        {"no name here", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CpuSecondsFromStat(c.text, 100), c.seconds) << c.text;
    EXPECT_TRUE(CpuSecondsOf(getpid()));
    EXPECT_FALSE(CpuSecondsOf(-1));
}

// One probe per CPU of the set, each timing both kinds of work, and the
// thread left on the CPUs it had: a trial that is not placed must not run
// where the last probe did.
TEST(MachineState, TheProbeTimesEachCpuOfTheSetAndLeavesTheThreadWhereItWas)
{
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    const std::vector<CpuProbe> probes = ProbeCpuSpeeds(StartingCpus());
    EXPECT_EQ(probes.size(), static_cast<size_t>(CPU_COUNT(&StartingCpus())));
    for (const CpuProbe& probe : probes) {
        EXPECT_TRUE(CPU_ISSET(probe.cpu, &StartingCpus())) << probe.cpu;
        EXPECT_GT(probe.computeMs, 0);
        EXPECT_GT(probe.blitMs, 0);
    }
    // A set of one CPU, the last the program was given: the probe names it
    // by its number, not by its place in the set.
    int last = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &StartingCpus()))
            last = cpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(last, &one);
    const std::vector<CpuProbe> lastOnly = ProbeCpuSpeeds(one);
    ASSERT_EQ(lastOnly.size(), 1u);
    EXPECT_EQ(lastOnly[0].cpu, last);
    cpu_set_t after;
    ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
}

}  // namespace
