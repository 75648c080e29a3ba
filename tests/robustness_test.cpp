#include "sides/sdl/alpha_sprites.h"
#include "sides/sdl/dynamic_text.h"
#include "sides/sdl/rotating_sprites.h"
#include "sides/sdl/static_text.h"
#include "sides/sfml/alpha_sprites.h"
#include "sides/sfml/dynamic_text.h"
#include "sides/sfml/rotating_sprites.h"
#include "sides/sfml/static_text.h"
#include "support.h"
#include "tables/tests.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace
