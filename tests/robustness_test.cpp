#include "sides/sdl/alpha_sprites.h"
#include "sides/sdl/dynamic_text.h"
#include "sides/sdl/rotating_sprites.h"
#include "sides/sdl/static_text.h"
#include "sides/sfml/alpha_sprites.h"
#include "sides/sfml/dynamic_text.h"
#include "sides/sfml/rotating_sprites.h"
#include "sides/sfml/static_text.h"
#include "sides/shared/scene.h"
#include "support.h"
#include "tables/side_runner.h"
#include "tables/snapshots.h"
#include "tables/tests.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The report when every test fails to set up and counts 1, written out.
std::string AllFailedReport()
{
    const std::string counts = "SDL  displayed 1 frames\n"
                               "SFML displayed 1 frames\n"
                               "--> SFML is 100% faster than SDL\n"
                               "\n";
    return "1/ Test : sprites\n" + counts +
           "2/ Test : alpha-blended sprites\n" + counts +
           "3/ Test : rotating sprites\n" + counts +
           "4/ Test : static text\n" + counts +
           "5/ Test : dynamic text\n" + counts +
           "Press enter to exit...\n";
}

// Without an X server neither library may draw into the terminal or end the
// process: every test fails its set-up and the report is whole.
TEST(NoDisplay, EveryTestFailsAndTheReportIsWholeAndClean)
{
    const std::vector<std::vector<std::string>> environments = {
        {"DISPLAY", "TERM"},
        {"DISPLAY", "TERM=xterm"},
        {"DISPLAY=:1017", "TERM=xterm"},
    };
    ScopedWorkDir dir(InputFilesWithout(""));
    for (const auto& environment : environments) {
        const ProgramRun run = RunBenchProgram(environment, Input::Pipe, "\n", 60);
        EXPECT_FALSE(run.timedOut) << environment[0];
        EXPECT_EQ(run.status, 0) << environment[0];
        EXPECT_EQ(run.output, AllFailedReport()) << environment[0];
    }
}

// SDL is held to its X11 driver only when the user chose none: "dummy" draws
// without any display, so the SDL side counts frames while SFML cannot start.
TEST(NoDisplay, AVideoDriverTheUserChoseIsKept)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    ProgramCall call;
    call.arguments = {"--tests", "sprites", "--seconds", "1", "--no-wait"};
    call.environment = {"DISPLAY", "SDL_VIDEODRIVER=dummy"};
    call.timeLimitSeconds = 30;
    const ProgramRun run = RunProgram(call);
    EXPECT_EQ(run.status, 0);
    int sdl = 0, sfml = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str(), "1/ Test : sprites\nSDL  displayed %d frames\nSFML displayed %d frames", &sdl,
                          &sfml),
              2)
        << run.output;
    EXPECT_GT(sdl, kFailedTest);
    EXPECT_EQ(sfml, kFailedTest);
}

// With its input held open the program waits at the prompt until a newline
// comes, then ends with status 0.
TEST(FinalWait, WaitsForANewline)
{
    ProgramCall call;
    call.arguments = {"--tests", "sprites"};
    call.environment = {"DISPLAY"};
    call.timeLimitSeconds = 30;
    int watchedAtPrompt = 0;
    bool typed = false;
    call.watch = [&](const WatchedProgram& program) {
        if (program.output.find("Press enter to exit...\n") == std::string::npos || typed)
            return;
        // Still running half a second after the prompt: now type the line.
        if (++watchedAtPrompt == 10) {
            ASSERT_EQ(write(program.input, "\n", 1), 1);
            typed = true;
        }
    };
    const ProgramRun run = RunProgram(call);
    EXPECT_TRUE(typed) << "the program ended without waiting";
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
}

TEST(FinalWait, EndsOnClosedInputTenThousandCharactersOrATypedLine)
{
    const struct {
        const char* name;
        Input input;
        std::string text;
    } cases[] = {
        {"closed", Input::Closed, ""},
        {"20000 characters, no newline, input left open", Input::Pipe, std::string(20000, 'x')},
        {"a line typed at a terminal", Input::Terminal, "done\n"},
    };
    ScopedWorkDir dir(InputFilesWithout(""));
    for (const auto& c : cases) {
        const ProgramRun run = RunBenchProgram({"DISPLAY"}, c.input, c.text, 60);
        EXPECT_FALSE(run.timedOut) << c.name;
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.output, AllFailedReport()) << c.name;
    }
}

// Nothing of a test outlives it: no window on the X server, no SDL subsystem,
// no SDL_ttf.
void ExpectNothingLeftOpen(int windowsBefore, const char* what)
{
    EXPECT_EQ(CountViewableWindows(), windowsBefore) << what;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u) << what;
    EXPECT_EQ(TTF_WasInit(), 0) << what;
}

TEST(Lifecycle, EveryTestClosesEverythingItOpened)
{
    const int windowsBefore = CountViewableWindows();
    FrameTimes times;
    Trial shortTrial;
    shortTrial.seconds = 0.3;
    shortTrial.frameTimes = &times;
    for (const TestRow& row : TestSequence()) {
        for (const Side& side : BuiltSides()) {
            PrepareFrameTimes(times, shortTrial.seconds);
            // Set up and drew: at least one frame shown, and counted.
            const int count = RunTest(row, side, shortTrial);
            EXPECT_GE(times.shown.size(), 1u) << row.heading;
            EXPECT_EQ(static_cast<size_t>(count), times.shown.size()) << row.heading;
            ExpectNothingLeftOpen(windowsBefore, row.heading);
        }
    }
    ReleaseSideCaches();
}

// Files that are there but are not what their names say.
enum class BadFile { Empty, TruncatedBmp, RandomBytes, Directory, Png };

const struct {
    BadFile kind;
    const char* name;
} kBadFiles[] = {
    {BadFile::Empty, "empty file"},
    {BadFile::TruncatedBmp, "truncated BMP"},
    {BadFile::RandomBytes, "random bytes"},
    {BadFile::Directory, "directory"},
    {BadFile::Png, "PNG"},
};

void MakeBadFile(BadFile kind, const std::string& name)
{
    if (kind == BadFile::Directory) {
        fs::create_directory(name);
        return;
    }
    if (kind == BadFile::Png) {
        sf::Image image;
        image.create(40, 30, sf::Color(200, 50, 50));
        ASSERT_TRUE(image.saveToFile("picture.png"));
        fs::rename("picture.png", name);
        return;
    }
    std::string bytes;
    if (kind == BadFile::TruncatedBmp) {
        std::ifstream whole(InputPath("image1.bmp"), std::ios::binary);
        bytes.resize(200);
        whole.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    } else if (kind == BadFile::RandomBytes) {
        unsigned state = 12345;
        for (int i = 0; i < 5000; ++i) {
            state = state * 1103515245u + 12345u;
            bytes.push_back(static_cast<char>(state >> 16));
        }
    }
    std::ofstream(name, std::ios::binary) << bytes;
}

TEST(BadInput, ABadImageFailsTheTestsThatLoadItCleanly)
{
    for (const auto& bad : kBadFiles) {
        SCOPED_TRACE(bad.name);
        ScopedWorkDir dir(InputFilesWithout("image3.bmp"));
        MakeBadFile(bad.kind, "image3.bmp");
        const int windowsBefore = CountViewableWindows();
        // SDL_LoadBMP reads BMP only; SFML's loader also takes a PNG, which
        // is then a valid image for that side.
        EXPECT_EQ(SpritesSDL(), kFailedTest);
        ExpectNothingLeftOpen(windowsBefore, bad.name);
        if (bad.kind == BadFile::Png) {
            SpriteFieldSFML field;
            EXPECT_TRUE(LoadSpriteTexturesSFML(field));
        } else {
            EXPECT_EQ(SpritesSFML(), kFailedTest);
        }
        ExpectNothingLeftOpen(windowsBefore, bad.name);
    }
}

TEST(BadInput, ABadFontFailsTheSdlTextTestsAndLeavesSfmlWithoutText)
{
    for (const auto& bad : kBadFiles) {
        SCOPED_TRACE(bad.name);
        ScopedWorkDir dir(InputFilesWithout(kFontFile));
        MakeBadFile(bad.kind, kFontFile);
        const int windowsBefore = CountViewableWindows();
        EXPECT_EQ(StaticTextSDL(), kFailedTest);
        ExpectNothingLeftOpen(windowsBefore, bad.name);
        EXPECT_EQ(DynamicTextSDL(), kFailedTest);
        ExpectNothingLeftOpen(windowsBefore, bad.name);
        EXPECT_EQ(CachedFont(kFontFile), nullptr);
    }
}

// raylib gives its built-in font for a font file it cannot read, and a font
// of no glyphs for one that is missing: either fails its text tests, one
// frame each, rather than draws raylib's own glyphs as if they were the
// file's. Its sprites, which need no font, still draw.
TEST(BadInput, AFontRaylibCannotReadFailsItsTextTests)
{
    std::vector<std::pair<std::string, std::optional<BadFile>>> fonts = {{"missing", std::nullopt},
                                                                        {"cut short", std::nullopt}};
    for (const auto& bad : kBadFiles)
        fonts.emplace_back(bad.name, bad.kind);
    for (const auto& [name, kind] : fonts) {
        SCOPED_TRACE(name);
        ScopedWorkDir dir(InputFilesWithout(kFontFile));
        if (kind)
            MakeBadFile(*kind, kFontFile);
        if (name == "cut short") {
            // Its tables listed, the last ones past its end.
            std::ifstream whole(InputPath(kFontFile), std::ios::binary);
            std::string bytes(200000, '\0');
            whole.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            std::ofstream(kFontFile, std::ios::binary) << bytes;
        }
        ProgramCall call;
        call.arguments = {"--sides", "raylib", "--tests", "sprites,static-text,dynamic-text", "--seconds", "0.2",
                          "--no-wait", "--verbose"};
        call.input = Input::Closed;
        const ProgramRun run = RunProgram(call);
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::vector<VerboseTrial> trials = VerboseTrials(run.errors);
        ASSERT_EQ(trials.size(), 3u) << run.errors;
        for (const VerboseTrial& trial : trials) {
            EXPECT_EQ(trial.drew, trial.test == "sprites") << trial.test;
            if (trial.test != "sprites") {
                EXPECT_EQ(trial.frames, 1) << trial.test;
            }
        }
    }
}

// What raylib logs as it fails is the failure's reason: a snapshot refused
// for the font names the file raylib could not read, as raylib said it.
TEST(BadInput, AFontRaylibCannotReadGivesRaylibsReason)
{
    std::vector<std::pair<std::string, std::optional<BadFile>>> fonts = {{"missing", std::nullopt}};
    for (const auto& bad : kBadFiles)
        fonts.emplace_back(bad.name, bad.kind);
    for (const auto& [name, kind] : fonts) {
        SCOPED_TRACE(name);
        ScopedWorkDir dir(InputFilesWithout(kFontFile));
        if (kind)
            MakeBadFile(*kind, kFontFile);
        Frames frames;
        std::string error;
        ASSERT_FALSE(DrawSnapshotsOf(*LibrarySide("raylib"), MakeScene(), frames, error));
        EXPECT_NE(error.find(std::string("FONT: [") + kFontFile + "] is no font raylib can read"), std::string::npos)
            << error;
    }
}

}  // namespace

namespace {

// The processes whose environment holds the variable given ("NAME=VALUE"):
// a program's runners inherit it, and so does whatever they start.
std::vector<pid_t> ProcessesWith(const std::string& variable)
{
    std::vector<pid_t> found;
    std::error_code ignored;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", ignored)) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Each variable ends in a NUL.
        const std::string environment = '\0' + ReadWholeFile((process.path() / "environ").string());
        if (environment.find('\0' + variable + '\0') != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

// A build folder of sdl12-compat whose libSDL2-2.0.so.0, which it loads
// as it starts, never finishes starting. Its absolute path.
std::string BuildOverAHangingSdl2(const std::string& folder)
{
    fs::create_directory(folder);
    fs::copy_file(fs::canonical("/usr/lib/x86_64-linux-gnu/sdl12-compat/libSDL-1.2.so.0"), folder + "/libSDL-1.2.so.0");
    fs::create_symlink(HANGING_LIBRARY, folder + "/libSDL2-2.0.so.0");
    return fs::absolute(folder).string();
}

}  // namespace

// Each runner that hangs is killed at its time limit (made 2 s here through
// the tests' own variable), with one line that says which runner hung,
// doing what, after how long; nothing it started is left. Before the first
// window: the runner asked for a build's libraries, whose libSDL2 never
// finishes starting. The snapshot runner, whose OpenGL driver never does. A
// count's runner, under a valgrind that never ends.
TEST(HangingRunner, IsKilledWithALineSayingWhichRunnerHungAndAfterHowLong)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::string build = BuildOverAHangingSdl2("hanging-build");
    fs::create_directory("driver");
    fs::create_symlink(HANGING_LIBRARY, "driver/swrast_dri.so");
    fs::create_directory("tools");
    std::ofstream("tools/valgrind") << "#!/bin/sh\nexec sleep 100000\n";
    fs::permissions("tools/valgrind", fs::perms::owner_all);
    const std::string mark = "BENCH_TEST_HANGING_RUNNER=" + dir.path();
    const struct {
        const char* name;
        std::string program;
        std::vector<std::string> arguments, environment;
        int status;
        std::string line;  // in the error stream, or in the report where it ends in a newline
    } cases[] = {
        {"the check before the first window", BENCH_PROGRAM,
         {"--sides", "sdl@" + build, "--tests", "sprites", "--seconds", "0.1", "--no-save"}, {}, 2,
         "the runner sdl-sfml-side, asked to name the libraries it loads, hung: killed after 2 s"},
        {"the snapshot runner", SNAPSHOT_PROGRAM, {"--sides", "sdl3", "sheet.png"},
         {"LIBGL_DRIVERS_PATH=" + fs::absolute("driver").string()}, 1,
         "sdl-sfml-snapshot: the runner sdl-sfml-sdl3, asked to draw the snapshots, hung: killed after 2 s"},
        {"a count's runner", BENCH_PROGRAM,
         {"--count", "instructions", "--tests", "static-text", "--frames", "1", "--no-save"},
         {"PATH=" + fs::absolute("tools").string() + ":" + std::getenv("PATH")}, 3,
         "SDL  could not be counted: the runner sdl-sfml-side under valgrind, asked to count 1 frame of static-text, "
         "hung: killed after 2 s\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int windowsBefore = CountViewableWindows();
        ProgramCall call;
        call.program = c.program;
        call.arguments = c.arguments;
        call.environment = c.environment;
        call.environment.insert(call.environment.end(), {"SDL_SFML_BENCH_RUNNER_LIMIT_SECONDS=2", mark});
        call.input = Input::Closed;
        call.timeLimitSeconds = 60;
        // A runner that hung is not asked again which library failed: it
        // would hang as long again.
        std::set<pid_t> asked;
        call.watch = [&asked](const WatchedProgram& program) {
            for (const pid_t runner : RunnersOf(program.pid, " libraries"))
                asked.insert(runner);
        };
        const auto started = std::chrono::steady_clock::now();
        const ProgramRun run = RunProgram(call);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, c.status) << run.errors;
        if (c.line.back() == '\n') {
            EXPECT_NE(run.output.find("\n" + c.line), std::string::npos) << run.output;
        } else {
            const std::vector<std::string> lines = SplitLines(run.errors);
            ASSERT_EQ(lines.size(), 1u) << run.errors;
            EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        }
        std::cout << c.name << ": ended after " << std::chrono::duration<double>(run.ended - started).count() << " s\n";
        EXPECT_EQ(ProcessesWith(mark), std::vector<pid_t>());
        EXPECT_EQ(CountViewableWindows(), windowsBefore);
        EXPECT_LE(asked.size(), 1u);
    }
    EXPECT_FALSE(fs::exists("sheet.png"));
}

// A runner's limit is a minute past the longest its work can take, however
// long that is: a trial of an hour is not cut at a minute.
TEST(HangingRunner, ARunnersLimitIsAMinutePastItsWork)
{
    ASSERT_EQ(std::getenv("SDL_SFML_BENCH_RUNNER_LIMIT_SECONDS"), nullptr);
    for (const double work : {0.0, 7200.0})
        EXPECT_DOUBLE_EQ(RunnerLimitSeconds(work), 60 + work);
}

// Ctrl-C while a build's libraries are loaded before the first window, its
// runner hung: the program says it was interrupted, with the signal's
// status, and blames no library; the runner is gone. The signal as a
// terminal sends it, to the program and its runner, and as kill sends it,
// to the program alone, whose runner is then told, deaf to it, and killed
// ten seconds later; and a program killed outright, whose runner dies with
// it rather than hang on for ever.
TEST(HangingRunner, CtrlCBeforeTheFirstWindowSaysInterrupted)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::string build = BuildOverAHangingSdl2("hanging-build");
    const std::string mark = "BENCH_TEST_HANGING_RUNNER=" + dir.path();
    const struct {
        const char* name;
        int signal;
        bool toTheRunnerToo;
        int status;
        const char* errors;
    } cases[] = {
        {"Ctrl-C", SIGINT, true, 130, "sdl-sfml-bench: interrupted while the runners loaded the sides' libraries\n"},
        {"kill -INT", SIGINT, false, 130, "sdl-sfml-bench: interrupted while the runners loaded the sides' libraries\n"},
        {"kill -KILL", SIGKILL, false, 128 + SIGKILL, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool sent = false;
        ProgramCall call;
        call.arguments = {"--sides", "sdl@" + build, "--tests", "sprites", "--seconds", "0.1", "--no-save"};
        call.environment = {mark};
        call.input = Input::Closed;
        call.timeLimitSeconds = 60;
        call.watch = [&](const WatchedProgram& program) {
            const std::vector<pid_t> runners = RunnersOf(program.pid, " libraries");
            if (sent || runners.empty())
                return;
            kill(program.pid, c.signal);
            if (c.toTheRunnerToo)
                kill(runners.front(), c.signal);
            sent = true;
        };
        const ProgramRun run = RunProgram(call);
        ASSERT_TRUE(sent);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, c.errors);
        // A runner killed with its parent is gone once the kernel has
        // delivered the signal: a moment, waited for up to ten seconds.
        for (int wait = 0; wait < 100 && !ProcessesWith(mark).empty(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(ProcessesWith(mark), std::vector<pid_t>());
    }
}
