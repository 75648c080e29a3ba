/*
 * Gives the tests what they share: pictures of windows, made-up runs, a private X server,
 * temporary working directories, and a way to run a program and collect what it wrote. Window
 * checks go through TopLevelWindows, which lists the root window's children on a display. Program
 * checks go through RunProgram, whose ProgramRun carries the output, errors, status and end time
 * for the parsing helpers to read. ScopedXvfb and ScopedWorkDir undo their work in their
 * destructors, and the working directory belongs to the whole process, so such scopes must nest.
 */
#include "support.h"

#include "sides/sdl/frame.h"
#include "sides/sfml/frame.h"
#include "tables/libraries.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <stdexcept>

namespace fs = std::filesystem;

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The largest difference in one channel, not a sum: (10, 20, 30) against (12, 15, 30) gives 5.
int ChannelDistance(const Rgb& a, const Rgb& b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The picture holds three values per pixel, row after row. Its size must be a multiple of 3, as
// each step reads i + 1 and i + 2 without a check.
Frame ToFrame(const Picture& picture)
{
    Frame frame;
    frame.width = picture.width;
    frame.height = picture.height;
    frame.pixels.reserve(static_cast<size_t>(frame.width) * frame.height);
    for (size_t i = 0; i < picture.rgb.size(); i += 3)
        frame.pixels.push_back({picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]});
    return frame;
}

Frame ReadFrame(SDL_Surface* surface)
{
    return ToFrame(CaptureFrameSDL(surface));
}

Frame ReadFrame(sf::RenderWindow& window)
{
    return ToFrame(CaptureFrameSFML(window));
}

// Frame times cycle through three values so that median and p99 differ: 100 frames take 10, 11,
// 12, 10 ms and so on. Seconds is set apart from their sum: 100 % 7 is 2, giving 1.02 s. A count
// of 0 gives a trial without frame times, and the division is not reached.
RunResult RunOf(int run, int sdl, int sfml)
{
    RunResult result;
    result.run = run;
    result.order = RunOrder(DefaultSides(), run);
    for (const int frames : {sdl, sfml}) {
        TrialResult trial;
        trial.frames = frames;
        for (int i = 0; i < frames; ++i)
            trial.frameMs.push_back(1000.0 / frames + i % 3);
        trial.seconds = 1.0 + frames % 7 / 100.0;
        result.trials.push_back(trial);
    }
    return result;
}

// Finds the first row of each text line from the leftmost 20 columns, counting a pixel as ink when
// its green exceeds 40. Ink on rows 5 to 14 and 20 to 29 gives {5, 20}. Lines need a blank row
// between them, or they count as one.
std::vector<int> TextLineTops(const Frame& frame)
{
    std::vector<int> tops;
    bool inLine = false;
    for (int y = 0; y < frame.height; ++y) {
        bool inked = false;
        for (int x = 0; x < 20; ++x)
            inked = inked || frame.At(x, y).g > 40;
        if (inked && !inLine)
            tops.push_back(y);
        inLine = inked;
    }
    return tops;
}

int CountViewableWindows()
{
    // TopLevelWindows returns an empty list when it cannot open the display, so without this check
    // a missing display would pass for zero windows.
    if (Display* display = XOpenDisplay(nullptr))
        XCloseDisplay(display);
    else
        throw std::runtime_error("no X display");
    const std::vector<TopLevelWindow> windows = TopLevelWindows();
    return static_cast<int>(std::count_if(windows.begin(), windows.end(), [](const TopLevelWindow& w) { return w.viewable; }));
}

namespace {
// A window may close between listing it and asking after it; Xlib's own
// handler would end the test process on the error that follows.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}
}  // namespace

// A null name means the display in DISPLAY. Just the root's direct children are listed, and a
// window that closes during the walk is left out.
std::vector<TopLevelWindow> TopLevelWindows(const char* displayName)
{
    std::vector<TopLevelWindow> windows;
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return windows;
    const auto previousHandler = XSetErrorHandler(IgnoreXError);
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, children[i], &attributes))
                continue;
            TopLevelWindow window;
            window.x = attributes.x;
            window.y = attributes.y;
            window.width = attributes.width;
            window.height = attributes.height;
            window.viewable = attributes.map_state == IsViewable;
            // WM_NAME in whichever encoding the library set it: XFetchName
            // reads a Latin-1 one only, and Allegro sets it in UTF-8.
            XTextProperty name = {};
            if (XGetWMName(display, children[i], &name) && name.value) {
                window.name.assign(reinterpret_cast<const char*>(name.value), name.nitems);
                XFree(name.value);
            }
            windows.push_back(window);
        }
        XFree(children);
    }
    // Xlib reports errors late. Waiting for the server here lets those still on their way reach
    // the ignoring handler before the previous one returns.
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    XCloseDisplay(display);
    return windows;
}

// Gives a picture only when exactly one viewable window has the test size; with none or several
// there is no telling which to read. A window lying over it would show in the picture.
std::optional<Frame> ReadShownTestWindow()
{
    std::vector<TopLevelWindow> shown = TopLevelWindows();
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [](const TopLevelWindow& w) {
                                   return !w.viewable || w.width != kWindowWidth || w.height != kWindowHeight;
                               }),
                shown.end());
    if (shown.size() != 1)
        return std::nullopt;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    const auto previousHandler = XSetErrorHandler(IgnoreXError);
    std::optional<Frame> frame;
    // The screen itself at the window's place: the window with whatever
    // its children show, as the user would see it.
    XImage* image = XGetImage(display, DefaultRootWindow(display), shown[0].x, shown[0].y, kWindowWidth,
                              kWindowHeight, AllPlanes, ZPixmap);
    if (image) {
        // Moves the mask down to its lowest set bit and the pixel by as much: mask 0xff00 shifts
        // by 8, so pixel 0x123456 gives 0x34, or 52. The test for a zero mask keeps the loop from
        // running forever.
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            int shift = 0;
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++shift;
            }
            return static_cast<int>((pixel >> shift) & mask);
        };
        frame = Frame{kWindowWidth, kWindowHeight, {}};
        frame->pixels.reserve(static_cast<size_t>(kWindowWidth) * kWindowHeight);
        for (int y = 0; y < kWindowHeight; ++y)
            for (int x = 0; x < kWindowWidth; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                frame->pixels.push_back({channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                                         channel(pixel, image->blue_mask)});
            }
        XDestroyImage(image);
    }
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    XCloseDisplay(display);
    return frame;
}

bool IsWindowShown(const std::string& name, const char* display)
{
    for (const TopLevelWindow& window : TopLevelWindows(display))
        if (window.viewable && window.name == name)
            return true;
    return false;
}

ScopedXvfb::ScopedXvfb(int width, int height)
{
    int ready[2];
    if (pipe(ready) != 0)
        throw std::runtime_error("pipe");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(ready[1]);
    server_ = fork();
    if (server_ == 0) {
        close(ready[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        // With -displayfd the server picks a free display number and writes it to the pipe. With
        // -noreset it does not reset when its last client leaves, as happens after each
        // TopLevelWindows call that finds no other client connected.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-noreset", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Without this the parent would hold the write end itself, and the read below would wait
    // forever if the server exited before writing a number.
    close(ready[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;
}

ScopedXvfb::~ScopedXvfb()
{
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
}

std::string InputPath(const std::string& name)
{
    return std::string(INPUT_DIR) + "/" + name;
}

namespace {
const std::vector<std::string> kInputFiles = {
    "image1.bmp", "image2.bmp", "image3.bmp", "image4.bmp", "image5.bmp", "cheeseburger.ttf",
};
}

std::vector<Side> OwnRunnerSides()
{
    std::vector<Side> sides;
    for (const Side& side : AllSides())
        if (TraitsOf(side).ownProcess && IsBuilt(side))
            sides.push_back(side);
    return sides;
}

std::vector<std::string> InputFilesWithout(const std::string& name)
{
    std::vector<std::string> files;
    for (const std::string& file : kInputFiles)
        if (file != name)
            files.push_back(file);
    return files;
}

// Linux lists children under the thread that started them, so each thread's list is read.
// Arguments in cmdline end in null bytes, turned into spaces so that word may span several. A
// program already gone gives an empty list.
std::vector<pid_t> RunnersOf(pid_t program, const std::string& word)
{
    std::vector<pid_t> runners;
    std::error_code ignored;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(program) + "/task", ignored)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child; children >> child;) {
            std::string command = ReadWholeFile("/proc/" + std::to_string(child) + "/cmdline");
            std::replace(command.begin(), command.end(), '\0', ' ');
            if (command.find(word) != std::string::npos)
                runners.push_back(child);
        }
    }
    return runners;
}

std::string CopyOfInstalledSdl(const std::string& folder, bool changed)
{
    fs::create_directory(folder);
    const std::string copy = folder + "/libSDL-1.2.so.0";
    fs::copy_file(fs::canonical("/usr/lib/x86_64-linux-gnu/libSDL-1.2.so.0"), copy);
    // Bytes added after the end of a shared library change the file's contents but not the code
    // that gets loaded.
    if (changed)
        std::ofstream(copy, std::ios::app | std::ios::binary) << "another build";
    return fs::canonical(folder).string();
}

ScopedWorkDir::ScopedWorkDir(const std::vector<std::string>& inputFiles)
    : previous_(fs::current_path().string())
{
    std::string pattern = (fs::temp_directory_path() / "bench-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
    for (const std::string& file : inputFiles)
        fs::copy_file(InputPath(file), fs::path(path_) / file);
    // Entered after the copying, since a relative INPUT_DIR would no longer resolve from here.
    fs::current_path(path_);
}

ScopedWorkDir::~ScopedWorkDir()
{
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// A file that cannot be opened gives an empty string, not an error. Reading to the end also suits
// /proc files, whose reported size is 0.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Empty lines are kept, but an ending at the very end adds none: "a\n\nb\n" gives "a", "", "b".
// The ending must not be empty, or the search would not advance.
std::vector<std::string> SplitLines(const std::string& text, const std::string& ending)
{
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find(ending, from)) != std::string::npos; from = at + ending.size())
        lines.push_back(text.substr(from, at - from));
    if (from < text.size())
        lines.push_back(text.substr(from));
    return lines;
}

std::string HeldCountText(const nlohmann::json& count)
{
    const std::string kind = count["kind"];
    return (kind == "between" ? std::string("about") : kind) + " " + std::to_string(count["sprites"].get<long long>());
}

std::set<std::string> FilesIn(const std::string& directory)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// Runs the program to its end or its time limit. Output comes through a pipe, while errors go to a
// temporary file, which cannot fill up like a pipe and can be reread whole on each pass for
// call.watch.
ProgramRun RunProgram(const ProgramCall& call)
{
    std::string errorsPath = (fs::temp_directory_path() / "bench-test-errors-XXXXXX").string();
    const int errorsFile = mkstemp(errorsPath.data());
    if (errorsFile < 0)
        throw std::runtime_error("cannot make a file for the error stream");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(call.program.c_str()));
    for (const std::string& argument : call.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int out[2], in[2] = {-1, -1};
    int terminal = -1, terminalSide = -1;
    if (pipe(out) != 0)
        throw std::runtime_error("pipe");
    if (call.input == Input::Pipe && pipe(in) != 0)
        throw std::runtime_error("pipe");
    if (call.input == Input::Terminal && openpty(&terminal, &terminalSide, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty");

    // The measurement modes keep a history in XDG_DATA_HOME by default: each
    // run gets a place of its own, never the real home, unless the call
    // names one.
    std::string dataHome = (fs::temp_directory_path() / "bench-test-data-XXXXXX").string();
    if (!mkdtemp(dataHome.data()))
        throw std::runtime_error("cannot make a data directory");
    const pid_t child = fork();
    if (child == 0) {
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        // "NAME=value" sets a variable, splitting at the first '=', and a bare "NAME" removes it.
        // Running after the line above lets a call replace XDG_DATA_HOME.
        for (const std::string& change : call.environment) {
            const size_t eq = change.find('=');
            if (eq == std::string::npos)
                unsetenv(change.c_str());
            else
                setenv(change.substr(0, eq).c_str(), change.substr(eq + 1).c_str(), 1);
        }
        if (call.input == Input::Closed)
            close(STDIN_FILENO);
        else
            dup2(call.input == Input::Pipe ? in[0] : terminalSide, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(errorsFile, STDERR_FILENO);
        // Must follow the dup2 calls, which need these descriptors. If the child kept its copy of
        // in[1], its own input would not end when the parent closes the pipe.
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
        if (call.closeOutput)
            close(STDOUT_FILENO);
        if (call.closeErrors)
            close(STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    if (call.input == Input::Pipe) {
        close(in[0]);
        // Written before any output is read, so the text must be short enough for the pipe to
        // hold. The write end stays open: the program sees no end of input yet, and call.watch can
        // send more.
        if (write(in[1], call.text.data(), call.text.size()) != static_cast<ssize_t>(call.text.size()))
            throw std::runtime_error("cannot write the program's input");
    }
    if (call.input == Input::Terminal) {
        close(terminalSide);
        if (write(terminal, call.text.data(), call.text.size()) != static_cast<ssize_t>(call.text.size()))
            throw std::runtime_error("cannot type the program's input");
    }

    ProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(call.timeLimitSeconds);
    char buffer[4096];
    bool outputOpen = true;
    int raw = 0;
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline) {
            run.timedOut = true;
            kill(child, SIGKILL);
            waitpid(child, &raw, 0);
            break;
        }
        if (outputOpen) {
            pollfd p = {out[0], POLLIN, 0};
            // The 50 ms limit lets the deadline and call.watch get their turn while the program is
            // silent.
            if (poll(&p, 1, 50) > 0) {
                const ssize_t n = read(out[0], buffer, sizeof buffer);
                if (n > 0)
                    run.output.append(buffer, static_cast<size_t>(n));
                else
                    outputOpen = false;
            }
        } else {
            usleep(50 * 1000);
        }
        // The exit is looked for after the output has ended, so the last output is not lost. A
        // descendant that still holds the output open keeps the loop going until the deadline.
        if (!outputOpen && waitpid(child, &raw, WNOHANG) == child)
            break;
        if (call.watch)
            call.watch({child, run.output, ReadWholeFile(errorsPath), call.input == Input::Pipe ? in[1] : -1});
    }
    run.ended = std::chrono::steady_clock::now();
    // Follows the shell's convention: a program killed at the deadline by SIGKILL, signal 9,
    // reports 137.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    close(out[0]);
    if (call.input == Input::Pipe)
        close(in[1]);
    if (terminal >= 0)
        close(terminal);
    run.errors = ReadWholeFile(errorsPath);
    close(errorsFile);
    std::remove(errorsPath.c_str());
    fs::remove_all(dataHome);
    return run;
}

std::function<void(const WatchedProgram&)> SignalWhenErrorsShow(const std::string& text, int signal)
{
    // The errors pile up, so the text is found again on later passes; sent keeps the signal to
    // one. The flag lives in the returned function, so make a new one for each run.
    return [text, signal, sent = false](const WatchedProgram& program) mutable {
        if (!sent && program.errors.find(text) != std::string::npos) {
            kill(program.pid, signal);
            sent = true;
        }
    };
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, Input input, const std::string& text,
                      int timeLimitSeconds)
{
    ProgramCall call;
    call.program = program;
    call.arguments = arguments;
    call.environment = environment;
    call.input = input;
    call.text = text;
    call.timeLimitSeconds = timeLimitSeconds;
    return RunProgram(call);
}

ProgramRun RunBenchProgram(const std::vector<std::string>& environment, Input input, const std::string& text,
                           int timeLimitSeconds)
{
    return RunProgram(BENCH_PROGRAM, {}, environment, input, text, timeLimitSeconds);
}

// Reads back the lines of finished trials: "run 2 of 5, sprites, SDL: 7 frames" gives run 2,
// sprites, SDL, 7 and false for the missing median. The whole line must match, so warm-up lines
// are passed over.
std::vector<VerboseTrial> VerboseTrials(const std::string& errors)
{
    static const std::regex line(R"(run (\d+) of \d+, ([a-z-]+), (.+): (\d+) frames(, median frame [0-9.]+ ms)?)");
    std::vector<VerboseTrial> trials;
    for (const std::string& text : SplitLines(errors)) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            trials.push_back({std::stoi(m[1]), m[2], m[3], std::stoi(m[4]), m[5].matched});
    }
    return trials;
}

std::string LibraryFolder(const std::string& arguments)
{
    const std::string command = std::string(SCRIPTS_DIR) + "/library.sh " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = pipe ? pclose(pipe) : -1;
    EXPECT_EQ(status, 0) << command << "\n" << output;
    const size_t last = output.find_last_not_of('\n');
    // Returns the last line that is not empty. For "a\n/x/y\n", last is 5 and the newline before
    // it is at 1, giving 4 characters from 2. With a single line rfind finds nothing, and its npos
    // wraps round to start 0 and length last + 1.
    return output.substr(output.rfind('\n', last) + 1, last - output.rfind('\n', last));
}
