#pragma once

// What the machine was doing around each trial, recorded beside its frames:
// the CPU time the program and the X server spent in it, and how fast each
// CPU ran a fixed piece of arithmetic just before it. A side whose frames
// slow down while its CPU time per frame stays put waited on something; one
// whose CPU time grows with them, or whose CPU ran the probe slowly, met a
// slower machine.

#include "measure/trials.h"

#include <sched.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// CPU seconds (user and system, every thread) this process and the children
// it has waited for have used so far.
double ProcessCpuSeconds();

// The same for another process, from the fields of its /proc/PID/stat
// text; nullopt when the text cannot be read as one.
std::optional<double> CpuSecondsFromStat(const std::string& statText, long ticksPerSecond);
std::optional<double> CpuSecondsOf(pid_t pid);

// On each CPU of the set, in the order of their numbers, the best of a few
// tries of two fixed pieces of work: a chain of dependent integer operations
// (the core's own speed) and a blend of one window-sized image into another
// (the speed of the cache and memory it shares, which a software blit
// depends on). The calling thread is moved to each CPU in turn, and back to
// the CPUs it had.
std::vector<CpuProbe> ProbeCpuSpeeds(const cpu_set_t& cpus);
