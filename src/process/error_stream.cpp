/*
 * Points descriptor 2 at an in-memory file from construction until Finish, and keeps saved_ at 0
 * or above only while that lasts, so the destructor's Finish does nothing after an explicit one.
 */
#include "process/error_stream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {

// Whatever the program's own streams hold belongs before the capture, or
// after it.
void FlushErrorStreams()
{
    std::cerr.flush();
    std::fflush(stderr);
}

}  // namespace

ErrorStreamCapture::ErrorStreamCapture()
{
    FlushErrorStreams();
    captured_ = memfd_create("library-messages", MFD_CLOEXEC);
    if (captured_ < 0)
        return;
    // Duplicates from 3 up, so the saved stream cannot land on a closed standard descriptor.
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0 || dup2(captured_, STDERR_FILENO) < 0) {
        if (saved_ >= 0)
            close(saved_);
        close(captured_);
        saved_ = captured_ = -1;
    }
}

ErrorStreamCapture::~ErrorStreamCapture()
{
    Finish();
}

std::string ErrorStreamCapture::Finish()
{
    if (saved_ < 0)
        return {};
    FlushErrorStreams();
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;

    std::string text(kLimit, '\0');
    size_t length = 0;
    while (length < kLimit) {
        // Reads at an explicit offset, because the file's own, shared with descriptor 2, stands
        // where the last write ended.
        const ssize_t got = pread(captured_, &text[length], kLimit - length, static_cast<off_t>(length));
        if (got <= 0)
            break;
        length += static_cast<size_t>(got);
    }
    close(captured_);
    captured_ = -1;
    text.resize(length);
    // A line cut at the limit is left out whole.
    if (length == kLimit)
        text.erase(text.rfind('\n') + 1);
    return text;
}
