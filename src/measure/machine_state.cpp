#include "measure/machine_state.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

double ProcessCpuSeconds()
{
    const auto seconds = [](int who) {
        rusage usage{};
        getrusage(who, &usage);
        const auto of = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
        return of(usage.ru_utime) + of(usage.ru_stime);
    };
    return seconds(RUSAGE_SELF) + seconds(RUSAGE_CHILDREN);
}

std::optional<double> CpuSecondsFromStat(const std::string& statText, long ticksPerSecond)
{
    // "pid (comm) state ppid ...": the name may hold spaces and parentheses,
    // so the fields are counted from its last closing parenthesis. utime and
    // stime are the 14th and 15th fields, the 12th and 13th after it.
    const size_t nameEnd = statText.rfind(')');
    if (nameEnd == std::string::npos || ticksPerSecond <= 0)
        return std::nullopt;
    std::istringstream fields(statText.substr(nameEnd + 1));
    std::string field;
    for (int skipped = 0; skipped < 11; ++skipped)
        if (!(fields >> field))
            return std::nullopt;
    unsigned long long user = 0, system = 0;
    if (!(fields >> user >> system))
        return std::nullopt;
    return static_cast<double>(user + system) / static_cast<double>(ticksPerSecond);
}

std::optional<double> CpuSecondsOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(file, text))
        return std::nullopt;
    return CpuSecondsFromStat(text, sysconf(_SC_CLK_TCK));
}

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// About a third of a millisecond on a current CPU: long enough to time,
// short enough to repeat on every CPU before every trial.
double ComputeProbeOnce()
{
    volatile std::uint64_t result = 0;
    std::uint64_t x = 88172645463325252ULL;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 200000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
    }
    result = x;
    (void)result;
    return MillisecondsSince(start);
}

// Four passes of a blend of one window-sized image (640 x 480, 32 bits) into
// another, as a software blit of sprites over a whole window does: it streams
// 2.4 MB through the cache the CPU shares. On a virtual machine that cache's
// bandwidth swings with the neighbours' load while a core's own arithmetic
// hardly moves; this is the probe that follows the SDL side's speed.
double BlitProbeOnce()
{
    constexpr size_t kPixels = 640 * 480;
    static std::vector<std::uint32_t> image(kPixels, 0x10203040u), window(kPixels, 0x80402010u);
    const Clock::time_point start = Clock::now();
    for (int pass = 0; pass < 4; ++pass)
        for (size_t i = 0; i < kPixels; ++i) {
            const std::uint32_t from = image[i], to = window[i];
            const std::uint32_t redBlue = (((from & 0xff00ffu) * 3 + (to & 0xff00ffu) * 5) >> 3) & 0xff00ffu;
            const std::uint32_t green = (((from & 0xff00u) * 3 + (to & 0xff00u) * 5) >> 3) & 0xff00u;
            window[i] = redBlue | green | 0xff000000u;
        }
    volatile std::uint32_t kept = window[kPixels / 2];
    (void)kept;
    return MillisecondsSince(start);
}

double BestOfThree(double (*probe)())
{
    double best = probe();
    for (int attempt = 1; attempt < 3; ++attempt)
        best = std::min(best, probe());
    return best;
}

}  // namespace

std::vector<CpuProbe> ProbeCpuSpeeds(const cpu_set_t& cpus)
{
    cpu_set_t entered;
    if (sched_getaffinity(0, sizeof entered, &entered) != 0)
        return {};
    std::vector<CpuProbe> speeds;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &cpus))
            continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0)
            continue;
        speeds.push_back({cpu, BestOfThree(ComputeProbeOnce), BestOfThree(BlitProbeOnce)});
    }
    sched_setaffinity(0, sizeof entered, &entered);
    return speeds;
}
