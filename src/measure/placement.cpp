/*
 * Finds the one CPU the local X server is pinned to and moves trial threads onto it or back.
 * DetectPlacement follows a chain from DISPLAY to a display number, to the inode of the listening
 * socket, to the process holding that inode, to that process's CPU set. A break in the chain gives
 * a Placement with no CPU and a description saying why, and PlaceTrialThread then does nothing.
 * StartingCpus holds the set that threads return to, so it has to be read before the first thread
 * is moved.
 */
#include "measure/placement.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

std::optional<int> LocalDisplayNumber(const std::string& display)
{
    // The whole string has to match, so a host name before the colon is refused. The screen number
    // is accepted but not captured: ":1.0" gives 1.
    static const std::regex local(R"((?:unix)?:(\d+)(?:\.\d+)?)");
    std::smatch match;
    if (!std::regex_match(display, match, local))
        return std::nullopt;
    return std::stoi(match[1]);
}

std::optional<unsigned long> ListeningSocketInode(const std::string& procNetUnix, int displayNumber)
{
    // "Num RefCount Protocol Flags Type St Inode Path"; a listening socket
    // has the accept flag 00010000.
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(displayNumber);
    std::istringstream lines(procNetUnix);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot, references, protocol, flags, type, state, socketPath;
        unsigned long inode = 0;
        // Skips the heading, whose word "Inode" does not parse as a number, and sockets without a
        // path, which lack the last field.
        if (!(fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> socketPath))
            continue;
        // The kernel prints abstract socket names with a leading @, and a server may listen on
        // either kind. Comparing the full path keeps display 1 from matching X10.
        if (flags == "00010000" && (socketPath == path || socketPath == "@" + path))
            return inode;
    }
    return std::nullopt;
}

std::optional<int> SingleCpu(const cpu_set_t& cpus)
{
    if (CPU_COUNT(&cpus) != 1)
        return std::nullopt;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &cpus))
            return cpu;
    return std::nullopt;
}

namespace {

std::string WholeFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The process that holds the socket, among those whose descriptors we may
// read.
std::optional<pid_t> SocketOwner(unsigned long inode)
{
    // This is how the links in /proc/PID/fd name a socket.
    const std::string target = "socket:[" + std::to_string(inode) + "]";
    DIR* processes = opendir("/proc");
    if (!processes)
        return std::nullopt;
    std::optional<pid_t> owner;
    while (const dirent* process = readdir(processes)) {
        // Names that are not numbers, such as "self" or "..", give 0 and are passed over.
        const pid_t pid = static_cast<pid_t>(std::atol(process->d_name));
        if (pid <= 0)
            continue;
        const std::string fdDirectory = "/proc/" + std::string(process->d_name) + "/fd";
        DIR* descriptors = opendir(fdDirectory.c_str());
        // Another user's process, or one that has just exited, cannot be listed; the search goes
        // on without it.
        if (!descriptors)
            continue;
        while (const dirent* descriptor = readdir(descriptors)) {
            char link[64];
            const std::string path = fdDirectory + "/" + descriptor->d_name;
            // readlink adds no terminator, so the length bounds the string. A longer link is cut
            // to 63 bytes, which cannot equal the target, as that is shorter.
            const ssize_t length = readlink(path.c_str(), link, sizeof link - 1);
            if (length > 0 && std::string(link, static_cast<size_t>(length)) == target) {
                owner = pid;
                // Leaves only the inner loop, so that both directories are still closed.
                break;
            }
        }
        closedir(descriptors);
        if (owner)
            break;
    }
    closedir(processes);
    return owner;
}

}  // namespace

const cpu_set_t& StartingCpus()
{
    // Runs once, so later affinity changes do not alter the answer.
    static const cpu_set_t cpus = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof set, &set);
        return set;
    }();
    return cpus;
}

Placement DetectPlacement()
{
    // Called for its effect: it fixes the starting set before any trial narrows the thread's own.
    StartingCpus();
    const char* display = std::getenv("DISPLAY");
    const std::optional<int> number = LocalDisplayNumber(display ? display : "");
    if (!number)
        return {std::nullopt, "none: no local X display", std::nullopt};
    const std::optional<unsigned long> inode = ListeningSocketInode(WholeFile("/proc/net/unix"), *number);
    const std::optional<pid_t> server = inode ? SocketOwner(*inode) : std::nullopt;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (!server || sched_getaffinity(*server, sizeof cpus, &cpus) != 0)
        return {std::nullopt, "none: the X server's process cannot be seen", server};
    const std::optional<int> cpu = SingleCpu(cpus);
    if (!cpu)
        return {std::nullopt, "none: the X server is not pinned to one CPU", server};
    // With the program started on CPUs 0 and 1 and the server pinned to 3, placing a thread beside
    // it would leave the set the program was given.
    if (!CPU_ISSET(*cpu, &StartingCpus()))
        return {std::nullopt, "none: the X server's CPU is not one the program may use", server};
    return {cpu, "CPU " + std::to_string(*cpu) + " for the sides beside the X server, every CPU for the others", server};
}

void PlaceTrialThread(const Placement& placement, bool besideXServer)
{
    if (!placement.xServerCpu)
        return;
    // Beginning from the full starting set undoes the pinning an earlier trial may have left on
    // this thread.
    cpu_set_t cpus = StartingCpus();
    if (besideXServer) {
        CPU_ZERO(&cpus);
        CPU_SET(*placement.xServerCpu, &cpus);
    }
    sched_setaffinity(0, sizeof cpus, &cpus);
}
