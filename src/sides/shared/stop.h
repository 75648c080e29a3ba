#pragma once

// A request to stop, made by SIGINT or SIGTERM. The timed loops look at it
// each time they read their clock, so the frame under way is the last one;
// the test then releases everything on its usual path.

#include <csignal>

namespace detail {
extern volatile std::sig_atomic_t stopSignal;
}

// The signal that asked the program to stop, or 0.
inline int StopSignal()
{
    return detail::stopSignal;
}

inline bool StopRequested()
{
    return detail::stopSignal != 0;
}

// Installs the handlers for SIGINT and SIGTERM. Called before any library
// starts: SDL 1.2 installs its own only where none was installed, and ours
// turn a signal into StopRequested(), which the loops read, where SDL's would
// queue a quit event that nothing reads.
void InstallStopHandlers();

// From now on a stop signal ends the program at once with 128 + its number:
// for waits on the user, where there is nothing to release.
void ExitAtOnceOnStopSignal();

// The exit status of a program ended by the signal: 128 + its number.
int StatusForSignal(int signal);
