#pragma once

// What the libraries write on the error stream (descriptor 2) while a trial
// runs: SFML's diagnostics, SDL's, Mesa's and those of the runner processes
// a trial starts. Caught at the descriptor, so that none of it lands between
// the report's lines or inside the progress line; the caller decides where
// it goes.

#include <string>

class ErrorStreamCapture {
public:
    // Starts catching. When it cannot (no descriptor left), it catches
    // nothing and leaves the stream as it was.
    ErrorStreamCapture();
    // Gives the stream back if Finish was not called.
    ~ErrorStreamCapture();
    ErrorStreamCapture(const ErrorStreamCapture&) = delete;
    ErrorStreamCapture& operator=(const ErrorStreamCapture&) = delete;

    // Gives the stream back and returns what was written meanwhile: the
    // whole lines among its first kLimit bytes.
    std::string Finish();

    static constexpr size_t kLimit = 64 * 1024;

private:
    int saved_ = -1;     // the stream as it was
    int captured_ = -1;  // where it writes meanwhile
};
