#include "support.h"

#include "snapshot.h"

#include <X11/Xlib.h>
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
#include <stdexcept>

namespace fs = std::filesystem;

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

int ChannelDistance(const Rgb& a, const Rgb& b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

Frame ToFrame(const sf::Image& image)
{
    Frame frame;
    frame.width = static_cast<int>(image.getSize().x);
    frame.height = static_cast<int>(image.getSize().y);
    frame.pixels.reserve(static_cast<size_t>(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const sf::Color c = image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
            frame.pixels.push_back({c.r, c.g, c.b});
        }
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
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("no X display");
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    int viewable = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                ++viewable;
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return viewable;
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

std::vector<std::string> InputFilesWithout(const std::string& name)
{
    std::vector<std::string> files;
    for (const std::string& file : kInputFiles)
        if (file != name)
            files.push_back(file);
    return files;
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
    fs::current_path(path_);
}

ScopedWorkDir::~ScopedWorkDir()
{
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, Input input, const std::string& text,
                      int timeLimitSeconds)
{
    std::string errorsPath = (fs::temp_directory_path() / "bench-test-errors-XXXXXX").string();
    const int errorsFile = mkstemp(errorsPath.data());
    if (errorsFile < 0)
        throw std::runtime_error("cannot make a file for the error stream");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int out[2], in[2] = {-1, -1};
    int terminal = -1, terminalSide = -1;
    if (pipe(out) != 0)
        throw std::runtime_error("pipe");
    if (input == Input::Pipe && pipe(in) != 0)
        throw std::runtime_error("pipe");
    if (input == Input::Terminal && openpty(&terminal, &terminalSide, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty");

    const pid_t child = fork();
    if (child == 0) {
        for (const std::string& change : environment) {
            const size_t eq = change.find('=');
            if (eq == std::string::npos)
                unsetenv(change.c_str());
            else
                setenv(change.substr(0, eq).c_str(), change.substr(eq + 1).c_str(), 1);
        }
        if (input == Input::Closed)
            close(STDIN_FILENO);
        else
            dup2(input == Input::Pipe ? in[0] : terminalSide, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(errorsFile, STDERR_FILENO);
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    if (input == Input::Pipe) {
        close(in[0]);
        if (write(in[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("cannot write the program's input");
    }
    if (input == Input::Terminal) {
        close(terminalSide);
        if (write(terminal, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("cannot type the program's input");
    }

    ProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p = {out[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0) {
            run.timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        run.output.append(buffer, static_cast<size_t>(n));
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    close(out[0]);
    if (input == Input::Pipe)
        close(in[1]);
    if (terminal >= 0)
        close(terminal);
    std::ifstream errors(errorsPath);
    run.errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    close(errorsFile);
    std::remove(errorsPath.c_str());
    return run;
}

ProgramRun RunBenchProgram(const std::vector<std::string>& environment, Input input, const std::string& text,
                           int timeLimitSeconds)
{
    return RunProgram(BENCH_PROGRAM, {}, environment, input, text, timeLimitSeconds);
}
