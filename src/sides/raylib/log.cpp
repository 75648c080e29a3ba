#include "sides/raylib/log.h"

#include <raylib.h>

#include <cstdarg>
#include <cstdio>

namespace {

// raylib's callback takes no context of the caller's, so what it keeps
// lives here, for the one window of this process.
std::string& LastMessage()
{
    static std::string last;
    return last;
}

void Keep(int level, const char* text, va_list args)
{
    if (level < LOG_WARNING)
        return;
    char message[512];
    std::vsnprintf(message, sizeof message, text, args);
    LastMessage() = message;
}

}  // namespace

void KeepLogRaylib()
{
    SetTraceLogCallback(Keep);
}

std::string LastLogRaylib()
{
    return LastMessage();
}
