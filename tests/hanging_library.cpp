// A library that never finishes starting, as one that deadlocks in its
// constructor: beneath a side's library (as the libSDL2-2.0.so.0 that
// sdl12-compat loads, or as the OpenGL driver Mesa loads) it hangs the
// runner that loads it, before its first window. The benchmark must end
// such a runner in its own time and say which it was.

#include <signal.h>
#include <unistd.h>

namespace {

// Deaf to a polite stop too, as a library stuck with its signals blocked:
// only a kill ends it.
__attribute__((constructor)) void NeverFinishesStarting()
{
    signal(SIGTERM, SIG_IGN);
    for (;;)
        pause();
}

}  // namespace
