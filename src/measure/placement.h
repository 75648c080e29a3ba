#pragma once

// Where each side's trials draw. On a machine with few cores the SDL side's
// frame time depends on whether its thread shares a CPU with the X server,
// which copies every frame it presents: on this project's two-core machine
// under Xvfb, 26-28 ms a frame for the sprites test on the X server's CPU
// against 43-45 ms on the other, and the scheduler picks one or the other
// from trial to trial. When the X server is local and pinned to one CPU, the
// SDL trials are placed on that CPU; the SFML trials keep every CPU, since
// Mesa's software renderer draws on all of them. Otherwise nothing is placed.

#include <sched.h>
#include <sys/types.h>

#include <optional>
#include <string>

// The display's number for a local display (":99", ":99.0", "unix:99");
// nullopt for one reached over the network ("host:10") or no display.
std::optional<int> LocalDisplayNumber(const std::string& display);

// The inode of the socket listening at the X server's path for the display,
// from the text of /proc/net/unix; nullopt when there is none.
std::optional<unsigned long> ListeningSocketInode(const std::string& procNetUnix, int displayNumber);

// The CPU of a set that holds exactly one; nullopt otherwise.
std::optional<int> SingleCpu(const cpu_set_t& cpus);

struct Placement {
    std::optional<int> xServerCpu;  // the one CPU the X server is pinned to
    std::string description;        // as the environment records it
    std::optional<pid_t> xServer;   // the local X server's process, where it can be seen
};

// The CPUs the program started with: every side but those beside the X
// server draws on them. Read at the first call.
const cpu_set_t& StartingCpus();

// Finds the local X server of DISPLAY through /proc and reads its CPUs.
Placement DetectPlacement();

// Places the calling thread for a trial: beside the X server, on its CPU;
// otherwise on every CPU the program started with. Does nothing without an
// X server CPU.
void PlaceTrialThread(const Placement& placement, bool besideXServer);
