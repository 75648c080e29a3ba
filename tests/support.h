#pragma once

// Helpers for the tests: reading pixels back from drawn frames, asking the X
// server which windows are open, and running in a directory of chosen input
// files.

#include "measure/trials.h"
#include "sides/shared/picture.h"

#include <SDL.h>
#include <SFML/Graphics.hpp>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <set>
#include <string>
#include <vector>

// A sanitised program cannot run under Valgrind: its shadow memory is laid
// out where Valgrind's own lies.
#ifdef BENCH_SANITIZED
#define SKIP_UNDER_SANITIZERS() GTEST_SKIP() << "a sanitised program does not run under Valgrind"
#else
#define SKIP_UNDER_SANITIZERS() (void)0
#endif

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);

constexpr Rgb kBlack = {0, 0, 0};

// Largest difference over the three channels.
int ChannelDistance(const Rgb& a, const Rgb& b);

// A frame read back as plain colours, row by row.
struct Frame {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Frame ToFrame(const Picture& picture);
Frame ReadFrame(SDL_Surface* surface);
// The frame being built in the window, read before it is displayed.
Frame ReadFrame(sf::RenderWindow& window);

// A run of the default sides with the given frame counts, each trial's
// frames a few milliseconds apart.
RunResult RunOf(int run, int sdl, int sfml);

// Where the lines of the text tests start. Left of x = 20 only the first
// capital of each line is inked ("A" or "H"), which has no descender: each
// line shows there as one band of rows.
std::vector<int> TextLineTops(const Frame& frame);

// Top-level windows the X server shows right now.
int CountViewableWindows();

struct TopLevelWindow {
    std::string name;  // WM_NAME, empty when none is set
    int x = 0, y = 0;  // top-left corner on the screen
    int width = 0, height = 0;
    bool viewable = false;
};
// The top-level windows of the display (the current one when null); empty
// when the display cannot be reached.
std::vector<TopLevelWindow> TopLevelWindows(const char* display = nullptr);

// What the screen shows where the one viewable 800 x 600 top-level window of
// the current display is: the frame a test last presented. Nullopt when no
// such window is shown, or more than one.
std::optional<Frame> ReadShownTestWindow();

// True while a window of that name is shown; an SDL 1.2 window has no name.
bool IsWindowShown(const std::string& name, const char* display = nullptr);

// A private X server with a screen of the given size, for as long as the
// object lives.
class ScopedXvfb {
public:
    ScopedXvfb(int width, int height);
    ~ScopedXvfb();
    ScopedXvfb(const ScopedXvfb&) = delete;
    ScopedXvfb& operator=(const ScopedXvfb&) = delete;
    const std::string& display() const { return display_; }
    pid_t pid() const { return server_; }

private:
    pid_t server_ = -1;
    std::string display_;
};

// A sweep's count held at a rate, as the JSON records it ({"kind", "sprites"}),
// in the report's words: "about 1873", "below 250", "above 256000".
std::string HeldCountText(const nlohmann::json& count);

// A whole file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// The lines of a text, each without its ending; a last line without one
// counts too.
std::vector<std::string> SplitLines(const std::string& text, const std::string& ending = "\n");

// The names of the entries of a directory.
std::set<std::string> FilesIn(const std::string& directory);

// Absolute path of an input file made by the build.
std::string InputPath(const std::string& name);

// A fresh directory that becomes the working directory for the scope of the
// object, holding copies of the named input files and nothing else.
class ScopedWorkDir {
public:
    explicit ScopedWorkDir(const std::vector<std::string>& inputFiles);
    ~ScopedWorkDir();
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string previous_;
    std::string path_;
};

// Every input file except the one named.
std::vector<std::string> InputFilesWithout(const std::string& name);

// The registry's libraries drawn only in a runner of their own (SDL2's,
// SDL3's, raylib's), those this build made, in the registry's order.
std::vector<Side> OwnRunnerSides();

// A folder of the test's own (made here) holding a copy of the installed
// SDL 1.2, with extra bytes after its end where changed: the same code,
// another file. Its absolute path.
std::string CopyOfInstalledSdl(const std::string& folder, bool changed);

// One trial as --verbose reports it.
struct VerboseTrial {
    int run;
    std::string test, side;  // the side as the report names it: "SDL", "SDL 1.2.60 (sdl12-compat)"
    int frames;
    // Whether it has a median frame: a trial that drew has at least one
    // frame time, however slow the machine; one that could not be set up
    // has none.
    bool drew;
};
std::vector<VerboseTrial> VerboseTrials(const std::string& errors);

// How the benchmark program's standard input is given.
enum class Input {
    Closed,    // no standard input at all
    Pipe,      // the text, with the pipe left open until the program ends
    Terminal,  // the text typed at a pseudo-terminal
};

struct ProgramRun {
    int status = -1;  // exit status, or 128 + signal
    std::string output;
    std::string errors;
    bool timedOut = false;
    std::chrono::steady_clock::time_point ended;
};

// A running program as a watcher sees it.
struct WatchedProgram {
    pid_t pid;
    const std::string& output;  // written so far
    const std::string& errors;
    int input;  // the write end of its standard input pipe, or -1
};

// A program to run and how: arguments; environment changes ("NAME=VALUE"
// sets, "NAME" unsets); standard input; standard output or error closed
// instead of collected; a time limit after which it is killed; and a watcher
// called while it runs, at least every 50 ms.
struct ProgramCall {
    std::string program = BENCH_PROGRAM;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    Input input = Input::Pipe;
    std::string text;
    int timeLimitSeconds = 120;
    bool closeOutput = false;
    bool closeErrors = false;
    std::function<void(const WatchedProgram&)> watch;
};
ProgramRun RunProgram(const ProgramCall& call);

// The processes the program has started (its runners), by process id,
// whose command line holds the word.
std::vector<pid_t> RunnersOf(pid_t program, const std::string& word);

// A watcher that sends the signal once the error stream shows the text.
std::function<void(const WatchedProgram&)> SignalWhenErrorsShow(const std::string& text, int signal);

// Runs a program in the current directory with the arguments, with the
// environment changed as given ("NAME=VALUE" sets, "NAME" unsets), and
// collects its standard output and error stream. It is killed after the time
// limit.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, Input input, const std::string& text,
                      int timeLimitSeconds);

// The benchmark program, without arguments.
ProgramRun RunBenchProgram(const std::vector<std::string>& environment, Input input, const std::string& text,
                           int timeLimitSeconds = 120);

// The folder scripts/library.sh builds (or finds in the cache) for its
// arguments: Debian's newer SDL builds, from their sources.
std::string LibraryFolder(const std::string& arguments);
