#include "measure/count.h"

#include "measure/callgrind_profile.h"
#include "measure/counted_x_server.h"
#include "measure/placement.h"
#include "measure/steady_frames.h"
#include "sides/shared/stop.h"
#include "sides/shared/workloads.h"
#include "tables/side_runner.h"
#include "tables/tests.h"

#include <sched.h>
#include <sys/statvfs.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

std::string TemporaryFolder(const char* tmpdir)
{
    return tmpdir && *tmpdir ? tmpdir : "/tmp";
}

std::optional<std::string> MakeCountFolder(std::string& error)
{
    const char* given = std::getenv("TMPDIR");
    const std::string temporary = TemporaryFolder(given);
    std::string folder = temporary + "/sdl-sfml-bench-count-XXXXXX";
    if (mkdtemp(folder.data()))
        return folder;
    error = "cannot make a folder for callgrind's files in " + temporary + (given && *given ? " (TMPDIR)" : "") + ": " +
            std::strerror(errno);
    return std::nullopt;
}

std::optional<std::string> FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty())
            continue;
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

namespace {

// The side's work in the counted frames given (from 1), the X server's
// with it where it was counted; nullopt, with the reason in error, where
// there is none.
std::optional<WorkBreakdown> SideWorkIn(const Side& side, const CountedTrial& trial, const CountedXServer* server,
                                        const std::vector<int>& frames, std::string& error)
{
    std::vector<std::string> files;
    for (const int frame : frames)
        files.push_back(CountedFrameFile(trial.profileFile, frame));
    std::optional<WorkBreakdown> work = ReadCallgrindProfiles(files, RunnerPath(side), error);
    if (!work || !server)
        return work;
    const std::optional<WorkBreakdown> serverWork = server->WorkIn(frames, error);
    if (!serverWork)
        return std::nullopt;
    AddXServerWork(*work, *serverWork);
    return work;
}

// Each counted frame's work apart, frame 1 first.
std::optional<std::vector<WorkBreakdown>> EachFramesWork(const Side& side, const CountedTrial& trial,
                                                         const CountedXServer* server, std::string& error)
{
    std::vector<WorkBreakdown> frames;
    for (int frame = 1; frame <= trial.frames; ++frame) {
        std::optional<WorkBreakdown> work = SideWorkIn(side, trial, server, {frame}, error);
        if (!work)
            return std::nullopt;
        frames.push_back(std::move(*work));
    }
    return frames;
}

// The side's work in its steady frames, those with one-time work left out
// (and named in counted).
std::optional<WorkBreakdown> SteadyWork(const Side& side, const CountedTrial& trial, const CountedXServer* server,
                                        SideCount& counted, std::string& error)
{
    // The marks go round drawn frames only: a test that could not be set
    // up returns before them, and callgrind writes no frame's file.
    if (!std::filesystem::exists(CountedFrameFile(trial.profileFile, 1))) {
        error = "the test could not be set up (an input file missing, or no window), so no frame was counted";
        return std::nullopt;
    }
    const std::optional<std::vector<WorkBreakdown>> frames = EachFramesWork(side, trial, server, error);
    if (!frames)
        return std::nullopt;
    counted.oneTime = OneTimeWorkIn(*frames);
    std::vector<int> steady;
    for (int frame = 1, left = 0; frame <= trial.frames; ++frame) {
        if (left < static_cast<int>(counted.oneTime.size()) && counted.oneTime[left].frame == frame)
            ++left;
        else
            steady.push_back(frame);
    }
    counted.frames = static_cast<int>(steady.size());
    return SideWorkIn(side, trial, server, steady, error);
}

// callgrind's files cut short by a full disk read as broken files, or
// not at all: where the count's disk has next to no room left, that is
// the failure, named with the folder that filled.
std::string FailureOnFullDisk(const std::string& folder, const std::string& error)
{
    constexpr unsigned long long kRoomNeeded = 1 << 20;  // more than callgrind writes at once
    struct statvfs disk;
    if (statvfs(folder.c_str(), &disk) != 0 ||
        static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize >= kRoomNeeded)
        return error;
    return "callgrind's files were cut short: the disk of " + std::filesystem::path(folder).parent_path().string() +
           " is full (" + std::strerror(ENOSPC) + ")";
}

// The side's counted trial, and with plan.countXServer the work of the X
// server it drew in, into its count.
SideCount CountedSide(const Side& side, const char* workload, const CountPlan& plan, const CountTools& tools,
                      const std::string& folder, std::vector<std::string> variables)
{
    SideCount counted;
    std::string error;
    std::optional<CountedXServer> server;
    if (plan.countXServer) {
        server.emplace(tools.valgrind, tools.xvfb, folder + "/" + side.key + "-" + workload + ".xserver.callgrind",
                       plan.estimateCycles);
        if (!server->Started()) {
            counted.failure = server->Failure();
            return counted;
        }
        const std::vector<std::string> toServer = server->RunnerVariables();
        variables.insert(variables.end(), toServer.begin(), toServer.end());
    }
    const std::optional<CountedTrial> trial =
        CountTrialInRunner(side, workload, plan.frames, plan.sprites, plan.estimateCycles, tools.valgrind, folder,
                           variables, error);
    std::optional<WorkBreakdown> work;
    // A runner stopped part way has drawn fewer frames than asked: its
    // steady frames are not those a whole count would find, so it is no
    // figure.
    if (trial && trial->frames < plan.frames)
        error = "the runner drew " + std::to_string(trial->frames) + " of the " + std::to_string(plan.frames) +
                " frames asked";
    else if (trial)
        work = SteadyWork(side, *trial, server ? &*server : nullptr, counted, error);
    if (!work) {
        SideCount failed;
        failed.failure = StopRequested() ? "interrupted" : FailureOnFullDisk(folder, error);
        return failed;
    }
    counted.instructions = work->instructions;
    counted.cycles = work->cycles;
    counted.breakdown = std::move(*work);
    return counted;
}

}  // namespace

Count RunCount(const CountPlan& plan, const SideCounter& countSide,
               const std::function<void(size_t test, size_t side, const SideCount&)>& afterCount)
{
    Count count;
    count.sides = plan.sides;
    count.framesAsked = plan.frames;
    count.xServerCounted = plan.countXServer;
    count.cyclesEstimated = plan.estimateCycles;
    // Each count is marked reached as it starts: those a stop request
    // keeps from starting say so.
    SideCount notReached;
    notReached.reached = false;
    notReached.failure = "not reached: interrupted";
    for (const TestRow& test : plan.tests)
        count.tests.push_back({test, std::vector<SideCount>(plan.sides.size(), notReached)});

    struct Job {
        size_t test, side;
    };
    std::vector<Job> jobs;
    for (size_t t = 0; t < count.tests.size(); ++t)
        for (size_t s = 0; s < count.sides.size(); ++s)
            jobs.push_back({t, s});
    std::atomic<size_t> next{0};
    std::mutex heard;
    const auto work = [&] {
        for (size_t j; (j = next++) < jobs.size() && !StopRequested();) {
            const Job& job = jobs[j];
            SideCount& side = count.tests[job.test].sides[job.side];
            side = countSide(count.sides[job.side], count.tests[job.test].test);
            std::lock_guard<std::mutex> lock(heard);
            if (afterCount)
                afterCount(job.test, job.side, side);
        }
    };
    const size_t workers =
        std::max<size_t>(1, std::min<size_t>(jobs.size(), static_cast<size_t>(CPU_COUNT(&StartingCpus()))));
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (size_t w = 0; w < workers; ++w)
        pool.emplace_back(work);
    for (std::thread& worker : pool)
        worker.join();
    count.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    count.interrupted = StopRequested();
    return count;
}

Count RunCount(const CountPlan& plan, const CountTools& tools,
               const std::function<void(size_t test, size_t side, const SideCount&)>& afterCount)
{
    std::vector<std::string> variables;
    const auto pinned = [&variables](const char* name, const std::string& value) {
        const char* given = std::getenv(name);
        if (given && *given)
            return std::string(given);
        variables.push_back(std::string(name) + "=" + value);
        return value;
    };
    const std::string rasteriserThreads = pinned("LP_NUM_THREADS", std::to_string(kCountedRasteriserThreads));
    const std::string shaderCacheDisabled = pinned("MESA_SHADER_CACHE_DISABLE", kCountedShaderCacheDisabled);

    // callgrind's files, in a folder of the count's own, gone with it.
    std::string folderError;
    const std::optional<std::string> folder = MakeCountFolder(folderError);
    const auto underCallgrind = [&](const Side& side, const TestRow& test) {
        if (folder)
            return CountedSide(side, test.name, plan, tools, *folder, variables);
        SideCount failed;
        failed.failure = folderError;
        return failed;
    };
    Count count = RunCount(plan, underCallgrind, afterCount);
    count.rasteriserThreads = rasteriserThreads;
    count.shaderCacheDisabled = shaderCacheDisabled;
    if (folder) {
        std::error_code ignored;
        std::filesystem::remove_all(*folder, ignored);
    }
    return count;
}
