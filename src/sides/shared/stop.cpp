/*
 * The handler records the signal's number for loops to poll, or ends the process itself once
 * exitAtOnce is set.
 */
#include "sides/shared/stop.h"

#include <unistd.h>

namespace detail {
volatile std::sig_atomic_t stopSignal = 0;
}

namespace {
volatile std::sig_atomic_t exitAtOnce = 0;

extern "C" void OnStopSignal(int signal)
{
    // _exit may be called from a signal handler; exit may not.
    if (exitAtOnce)
        _exit(StatusForSignal(signal));
    detail::stopSignal = signal;
}
}  // namespace

void InstallStopHandlers()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void ExitAtOnceOnStopSignal()
{
    // Set before the check: in the other order, a signal landing between the two would only be
    // recorded and the wait would go on.
    exitAtOnce = 1;
    // A signal that came before this point has been turned into a request.
    if (StopRequested())
        _exit(StatusForSignal(StopSignal()));
}

int StatusForSignal(int signal)
{
    // SIGINT, number 2, gives 130.
    return 128 + signal;
}
