#include "measure/count.h"

#include "measure/placement.h"
#include "sides/shared/stop.h"
#include "sides/shared/workloads.h"
#include "tables/side_runner.h"
#include "tables/tests.h"

#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

std::optional<std::string> FindValgrind()
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty())
            continue;
        const std::string candidate = folder + "/valgrind";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

Count RunCount(const CountPlan& plan, const std::string& valgrind,
               const std::function<void(size_t test, size_t side, const SideCount&)>& afterCount)
{
    Count count;
    count.sides = plan.sides;
    count.framesAsked = plan.frames;
    const char* threads = std::getenv("LP_NUM_THREADS");
    count.rasteriserThreads = threads && *threads ? threads : std::to_string(kCountedRasteriserThreads);
    const std::vector<std::string> variables =
        threads && *threads ? std::vector<std::string>() : std::vector<std::string>{"LP_NUM_THREADS=" + count.rasteriserThreads};
    for (const int test : plan.tests)
        count.tests.push_back({test, std::vector<SideCount>(plan.sides.size())});

    // callgrind's files, in a folder of the count's own, gone with it.
    std::string folder = (std::filesystem::temp_directory_path() / "sdl-sfml-bench-count-XXXXXX").string();
    const bool folderMade = mkdtemp(folder.data()) != nullptr;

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
            std::string error = "cannot make a folder for callgrind's files";
            std::optional<CountedTrial> counted;
            if (folderMade)
                counted = CountTrialInRunner(count.sides[job.side], kWorkloadNames[count.tests[job.test].test],
                                             plan.frames, plan.sprites, valgrind, folder, variables,
                                             error);
            if (counted) {
                side.frames = counted->frames;
                side.instructions = counted->instructions;
            } else {
                side.failure = StopRequested() ? "stopped" : error;
            }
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
    if (folderMade) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    return count;
}
