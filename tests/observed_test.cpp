// The test functions of the sides in this process as the benchmark runs them, each watched through a
// frame observer for a short budget: the last frame each one displayed shows
// what that function adds to the shared frame, and its frame times show that
// its loop ran for its budget, from a timer started before its first frame.

#include "sides/allegro/alpha_sprites.h"
#include "sides/allegro/dynamic_text.h"
#include "sides/allegro/rotating_sprites.h"
#include "sides/allegro/sprites.h"
#include "sides/allegro/static_text.h"
#include "sides/sdl/alpha_sprites.h"
#include "sides/sdl/dynamic_text.h"
#include "sides/sdl/rotating_sprites.h"
#include "sides/sdl/static_text.h"
#include "sides/sfml/alpha_sprites.h"
#include "sides/sfml/dynamic_text.h"
#include "sides/sfml/rotating_sprites.h"
#include "sides/sfml/static_text.h"
#include "sprite_checks.h"
#include "text_checks.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <set>
#include <thread>

namespace {

constexpr double kShortBudget = 0.3;

struct Observed {
    int result = 0;
    Frame lastFrame;
    int framesSeen = 0;
    FrameTimes times;
    FrameTimes::Clock::time_point called;
};

// Runs the test function with a short budget, reading back every frame it
// draws and keeping the last.
Observed Observe(TestFunction test, int sprites = kSpriteCount, double seconds = kShortBudget)
{
    Observed observed;
    FrameObserver observer;
    observer.frameDrawn = [&](const Picture& frame) {
        observed.lastFrame = ToFrame(frame);
        ++observed.framesSeen;
    };
    Trial trial;
    trial.seconds = seconds;
    trial.sprites = sprites;
    trial.frameTimes = &observed.times;
    trial.observer = &observer;
    PrepareFrameTimes(observed.times, seconds);
    observed.called = FrameTimes::Clock::now();
    observed.result = test(trial);
    return observed;
}

// Every frame counted was seen and recorded; the timer started inside the
// call, before the first frame; and the loop ended only once its budget had
// passed on its own clock. SDL's tick counter truncates its nanoseconds
// toward zero, so it reads anywhere from a millisecond behind to a
// millisecond ahead of the recording clock: read behind at the start and
// ahead at the end, its loop ends up to two milliseconds short.
void ExpectRanForItsBudget(const Observed& observed, double seconds = kShortBudget)
{
    // A slow build may show a single frame in the budget, a count that
    // cannot be told from a failed set-up but by the frames recorded.
    ASSERT_GE(observed.times.shown.size(), 1u);
    ASSERT_EQ(observed.times.shown.size(), static_cast<size_t>(observed.result));
    EXPECT_EQ(observed.framesSeen, observed.result);
    EXPECT_GT(observed.times.start, observed.called);
    EXPECT_GT(observed.times.shown.front(), observed.times.start);
    EXPECT_GE(RecordedSeconds(observed.times), seconds - 0.002);
}

// About the angle the rotating sprites had in the last frame: 100 degrees a
// second from the timer's start to when that frame began, give or take the
// clock read inside it.
double LastFrameAngle(const Observed& observed)
{
    const std::vector<FrameTimes::Clock::time_point>& shown = observed.times.shown;
    const FrameTimes::Clock::time_point began = shown.size() > 1 ? shown[shown.size() - 2] : observed.times.start;
    return 100 * std::chrono::duration<double>(began - observed.times.start).count();
}

std::set<std::pair<int, int>> ImageSizes()
{
    std::set<std::pair<int, int>> sizes;
    for (int k = 0; k < kImageCount; ++k) {
        const Frame image = ReferenceImage(k);
        sizes.insert({image.width, image.height});
    }
    return sizes;
}

bool IsWhite(const Rgb& c)
{
    return c.r >= 254 && c.g >= 254 && c.b >= 254;
}

int CountPixels(const Frame& frame, bool (*matches)(const Rgb&))
{
    int count = 0;
    for (const Rgb& c : frame.pixels)
        count += matches(c);
    return count;
}

TEST(ObservedSprites, EverySideDrawsTheImagesOpaque)
{
    for (const TestFunction test : {TestFunction(SpritesSDL), TestFunction(SpritesSFML), TestFunction(SpritesAllegro)}) {
        const Observed observed = Observe(test);
        ExpectRanForItsBudget(observed);
        // The white corner squares of the images show at full strength.
        EXPECT_GT(CountPixels(observed.lastFrame, IsWhite), 1000);
    }
    // SDL copies each image as loaded: every pixel is one of the images'.
    std::set<std::tuple<int, int, int>> colours = {{0, 0, 0}};
    for (int k = 0; k < kImageCount; ++k)
        for (const Rgb& c : ReferenceImage(k).pixels)
            colours.insert({c.r, c.g, c.b});
    const Observed sdl = Observe(SpritesSDL);
    int foreign = 0;
    for (const Rgb& c : sdl.lastFrame.pixels)
        foreign += !colours.count({c.r, c.g, c.b});
    EXPECT_EQ(foreign, 0);
}

// A field thin enough that sprites seldom overlap: faded sprites never reach
// white, and each is lit.
TEST(ObservedSprites, AlphaSpritesAreFadedOnEverySide)
{
    for (const TestFunction test :
         {TestFunction(AlphaSpritesSDL), TestFunction(AlphaSpritesSFML), TestFunction(AlphaSpritesAllegro)}) {
        const Observed observed = Observe(test, 200);
        ExpectRanForItsBudget(observed);
        EXPECT_EQ(CountPixels(observed.lastFrame, IsWhite), 0);
        EXPECT_GT(CountPixels(observed.lastFrame, IsLit), 50000);
    }
}

// Each SDL sprite test seeds the generator from the calendar before it
// scatters its field: started from the same generator state a second apart,
// two runs still draw different fields.
TEST(ObservedSprites, SdlSpriteTestsScatterANewFieldEachSecond)
{
    for (const TestFunction test : {TestFunction(SpritesSDL), TestFunction(AlphaSpritesSDL)}) {
        std::vector<Frame> fields;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::time_t second = std::time(nullptr);
            while (std::time(nullptr) == second)
                SDL_Delay(10);
            std::srand(1);
            fields.push_back(Observe(test, 200, 0.1).lastFrame);
        }
        ASSERT_EQ(fields[0].pixels.size(), fields[1].pixels.size());
        EXPECT_FALSE(fields[0].pixels == fields[1].pixels) << "the same field twice";
    }
}

TEST(ObservedSprites, SpriteCountReachesTheDrawingOnEverySide)
{
    const std::set<std::pair<int, int>> sizes = ImageSizes();
    for (const TestFunction test : {TestFunction(SpritesSDL), TestFunction(SpritesSFML), TestFunction(SpritesAllegro)}) {
        const Observed observed = Observe(test, 1);
        ExpectRanForItsBudget(observed);
        const Area lit = FindPixels(observed.lastFrame, IsLit);
        // One whole image, unless it runs off the window's edge.
        if (lit.right < kWindowWidth - 1 && lit.bottom < kWindowHeight - 1) {
            const std::pair<int, int> size = {lit.right - lit.left + 1, lit.bottom - lit.top + 1};
            EXPECT_EQ(sizes.count(size), 1u) << size.first << " x " << size.second;
            EXPECT_EQ(lit.count, size.first * size.second);
        }
    }
}

// The angle in degrees, counter-clockwise on screen and within [0, 360), at
// which a point lies from a centre.
double ScreenAngle(double x, double y, double centreX, double centreY)
{
    const double degrees = std::atan2(centreY - y, x - centreX) * 180 / M_PI;
    return degrees < 0 ? degrees + 360 : degrees;
}

// How far apart two angles in degrees are, the short way round.
double AngleApart(double a, double b)
{
    const double apart = std::fmod(std::abs(a - b), 360);
    return std::min(apart, 360 - apart);
}

// Where one sprite lands, image and top-left corner, from a seed.
struct OneSprite {
    int image = 0;
    float x = 0, y = 0;
};

// Waits for the start of the next second whose calendar seed places one
// sprite well inside the window, seeds the generator with it, and gives
// the placement: a side that seeds its field from the calendar, and one
// that draws from the generator as it is, both place the sprite so when
// called at once.
OneSprite AtASecondThatPlacesOneSpriteWellInside()
{
    for (unsigned seed = static_cast<unsigned>(std::time(nullptr)) + 1;; ++seed) {
        std::srand(seed);
        OneSprite sprite;
        sprite.image = RandomInt(0, kImageCount - 1);
        sprite.x = RandomFloat(0, 700);
        sprite.y = RandomFloat(0, 500);
        if (sprite.x > 80 && sprite.x < 620 && sprite.y > 80 && sprite.y < 400) {
            while (static_cast<unsigned>(std::time(nullptr)) < seed)
                SDL_Delay(1);
            std::srand(seed);
            return sprite;
        }
    }
}

// One sprite, placed well inside the window, watched for a second: SFML
// and Allegro turn it about its middle, so the middle of its lit pixels
// stays where the middle of the unturned image was, and the white square in
// its corner has turned counter-clockwise by 100 degrees a second, as far
// as the clock had run when its last frame was drawn: after the frame
// before was shown, before that one was.
TEST(ObservedSprites, SfmlAndAllegroTurnEachSpriteAboutItsMiddleAtOneHundredDegreesASecond)
{
    for (const auto& [name, test] : {std::pair<const char*, TestFunction>{"SFML", RotatingSpritesSFML},
                                     std::pair<const char*, TestFunction>{"Allegro", RotatingSpritesAllegro}}) {
        const OneSprite sprite = AtASecondThatPlacesOneSpriteWellInside();
        const Observed observed = Observe(test, 1, 1.0);
        ExpectRanForItsBudget(observed, 1.0);
        const Frame reference = ReferenceImage(sprite.image);
        const double middleX = sprite.x + reference.width / 2.0, middleY = sprite.y + reference.height / 2.0;
        const Area lit = FindPixels(observed.lastFrame, IsLit);
        EXPECT_NEAR(lit.centreX, middleX, 1.5) << name;
        EXPECT_NEAR(lit.centreY, middleY, 1.5) << name;

        ASSERT_GE(observed.times.shown.size(), 2u) << name;
        const double earliest = LastFrameAngle(observed);
        const double latest =
            100 * std::chrono::duration<double>(observed.times.shown.back() - observed.times.start).count();
        const Area unturned = FindPixels(reference, IsMarker);
        const double flat = ScreenAngle(unturned.centreX, unturned.centreY, reference.width / 2.0,
                                        reference.height / 2.0);
        const Area marker = FindPixels(observed.lastFrame, IsMarker);
        ASSERT_GT(marker.count, 0) << name;
        const double turned = ScreenAngle(marker.centreX, marker.centreY, middleX, middleY) - flat;
        // Within the frame's span of the clock, give or take how well a
        // few pixels of a filtered square place their middle.
        EXPECT_LE(AngleApart(turned, (earliest + latest) / 2), (latest - earliest) / 2 + 4)
            << name << ": turned " << std::fmod(turned + 360, 360) << " degrees, drawn between " << earliest
            << " and " << latest << " degrees' worth of the clock";
    }
}

// The screen shows the frames a side draws: while the second frame is held
// back in the observer, the window comes to show the first, which in a
// still field is the same picture. A frame counted but never presented
// would leave the window as it was. The server may still be handling the
// side's last requests when the observer is called: the screen is read
// again until it shows the frame or a few seconds have passed.
TEST(ObservedSprites, EverySideShowsItsFramesInItsWindow)
{
    for (const auto& [name, test] : {std::pair<const char*, TestFunction>{"SDL", SpritesSDL},
                                     std::pair<const char*, TestFunction>{"SFML", SpritesSFML},
                                     std::pair<const char*, TestFunction>{"Allegro", SpritesAllegro}}) {
        Frame first;
        int frames = 0, readings = 0, closest = kWindowWidth * kWindowHeight;
        FrameObserver observer;
        observer.frameDrawn = [&](const Picture& picture) {
            if (++frames == 1) {
                first = ToFrame(picture);
                return;
            }
            if (frames > 2)
                return;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (closest > 0 && std::chrono::steady_clock::now() < giveUp) {
                ++readings;
                if (const std::optional<Frame> screen = ReadShownTestWindow()) {
                    int differing = 0;
                    for (size_t i = 0; i < screen->pixels.size(); ++i)
                        differing += ChannelDistance(screen->pixels[i], first.pixels[i]) > 2;
                    closest = std::min(closest, differing);
                }
            }
        };
        Trial trial;
        trial.seconds = 1.0;
        trial.sprites = 200;
        trial.observer = &observer;
        ASSERT_GE(test(trial), 2) << name << ": two frames to compare";
        EXPECT_GT(CountPixels(first, IsLit), 50000) << name << ": a field to see";
        EXPECT_EQ(closest, 0) << name << ": of " << readings << " readings of the screen, the closest to the first "
                              << "frame differed in " << closest << " pixels";
    }
}

// The screen at the window of a runner side's sprites, as the program runs
// them with the sprites given: the reading that showed the most lit pixels
// (a frame drawn but never presented leaves the window unlit).
Frame MostLitScreenOfRunnerSprites(const Side& side, int sprites, int& readings)
{
    Frame mostLit{kWindowWidth, kWindowHeight, {}};
    int mostLitCount = -1;
    ProgramCall call;
    call.arguments = {"--sides",   side.key, "--tests", "sprites", "--sprites", std::to_string(sprites),
                      "--seconds", "0.9",    "--no-wait"};
    call.input = Input::Closed;
    call.watch = [&](const WatchedProgram&) {
        if (const std::optional<Frame> screen = ReadShownTestWindow()) {
            ++readings;
            const int lit = CountPixels(*screen, IsLit);
            if (lit > mostLitCount) {
                mostLitCount = lit;
                mostLit = *screen;
            }
        }
    };
    const ProgramRun run = RunProgram(call);
    EXPECT_EQ(run.status, 0) << run.errors;
    return mostLit;
}

// A side drawn in a runner of its own shows its frames too: while the
// program runs its sprites, the screen at its window comes to show a field.
TEST(ObservedSprites, EveryRunnerSideShowsItsFramesInItsWindow)
{
    for (const Side& side : OwnRunnerSides()) {
        SCOPED_TRACE(side.key);
        int readings = 0;
        const int lit = CountPixels(MostLitScreenOfRunnerSprites(side, 2000, readings), IsLit);
        EXPECT_GT(lit, 50000) << "of " << readings << " readings of the screen, the most lit showed " << lit
                              << " lit pixels";
    }
}

// A runner side's field holds the sprites asked for: one is one whole image
// on its screen, unless it runs off the window's edge.
TEST(ObservedSprites, SpriteCountReachesTheDrawingOnEveryRunnerSide)
{
    const std::set<std::pair<int, int>> sizes = ImageSizes();
    for (const Side& side : OwnRunnerSides()) {
        SCOPED_TRACE(side.key);
        int readings = 0;
        const Area lit = FindPixels(MostLitScreenOfRunnerSprites(side, 1, readings), IsLit);
        ASSERT_GT(lit.count, 0) << "of " << readings << " readings of the screen, none showed the sprite";
        if (lit.right < kWindowWidth - 1 && lit.bottom < kWindowHeight - 1) {
            const std::pair<int, int> size = {lit.right - lit.left + 1, lit.bottom - lit.top + 1};
            EXPECT_EQ(sizes.count(size), 1u) << size.first << " x " << size.second;
            EXPECT_EQ(lit.count, size.first * size.second);
        }
    }
}

TEST(ObservedSprites, SdlDrawsATurnedCopy)
{
    const std::set<std::pair<int, int>> sizes = ImageSizes();
    const Observed observed = Observe(RotatingSpritesSDL, 1);
    ExpectRanForItsBudget(observed);
    const Area lit = FindPixels(observed.lastFrame, IsLit);
    ASSERT_GT(lit.count, 0);
    if (lit.right < kWindowWidth - 1 && lit.bottom < kWindowHeight - 1 && LastFrameAngle(observed) > 5) {
        EXPECT_EQ(sizes.count({lit.right - lit.left + 1, lit.bottom - lit.top + 1}), 0u);
    }
}

TEST(ObservedText, EveryTextFunctionDrawsTwentyTealLines)
{
    for (const TestFunction test :
         {TestFunction(StaticTextSDL), TestFunction(StaticTextSFML), TestFunction(StaticTextAllegro),
          TestFunction(DynamicTextSDL), TestFunction(DynamicTextSFML), TestFunction(DynamicTextAllegro)}) {
        const Observed observed = Observe(test);
        ExpectRanForItsBudget(observed);
        ExpectTwentyTealLines(observed.lastFrame);
        EXPECT_EQ(TTF_WasInit(), 0);
    }
    ReleaseFontCache();
}

TEST(Clocks, BudgetsAndElapsedTimesReadTheWayTheLoopsUseThem)
{
    EXPECT_EQ(BudgetMilliseconds(Trial()), 5000u);
    EXPECT_EQ(BudgetSeconds(Trial()), 5.0f);
    EXPECT_EQ(BudgetMilliseconds(Trial{0.3}), 300u);
    const struct {
        Uint32 ticks;
        float seconds, angle;
    } cases[] = {
        {0, 0.0f, 0.0f}, {1, 0.001f, 0.1f}, {999, 0.999f, 99.9f}, {1234, 1.234f, 123.4f}, {4999, 4.999f, 499.9f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(ElapsedSecondsSDL(c.ticks), c.seconds) << c.ticks;
        EXPECT_FLOAT_EQ(RotationAngleSDL(c.ticks), c.angle) << c.ticks;
    }
}

// A frame that cannot be drawn ends the SDL loop as a failed test, and the
// text set-up still shuts SDL_ttf and SDL down.
TEST(FailurePaths, AFrameThatFailsEndsTheTestWithOneAndReleasesEverything)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    int frames = 0;
    const int result = RunTextSDL([&](TTF_Font*, SDL_Surface* screen) {
        return RunTimedLoopSDL(screen, Trial{kShortBudget}, [&](const FrameClockSDL&) { return ++frames < 3; });
    });
    EXPECT_EQ(result, kFailedTest);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(TTF_WasInit(), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

// A trial whose work is counted draws one frame, then exactly the frames
// asked, and every input of each is fixed: two counted trials in different
// calendar seconds, whatever the generator held, show the same frames pixel
// for pixel; the turning and the text move on from frame to frame as if
// 1/60 s passed between them, and the still field does not.
TEST(CountedTrials, DrawTheSameFramesEveryTimeOnEverySide)
{
    const struct {
        const char* name;
        TestFunction test;
        std::optional<bool> moves;
    } cases[] = {
        {"SDL sprites", SpritesSDL, false},
        {"SFML sprites", SpritesSFML, false},
        {"Allegro sprites", SpritesAllegro, false},
        {"SDL rotating sprites", RotatingSpritesSDL, true},
        {"SFML rotating sprites", RotatingSpritesSFML, true},
        {"Allegro rotating sprites", RotatingSpritesAllegro, true},
        {"SDL dynamic text", DynamicTextSDL, true},
        // SFML's lines are wider than the window: their times lie past its
        // right edge.
        {"SFML dynamic text", DynamicTextSFML, std::nullopt},
        {"Allegro dynamic text", DynamicTextAllegro, true},
    };
    const int kCounted = 3;
    const auto draw = [kCounted](TestFunction test) {
        std::vector<Frame> frames;
        FrameObserver observer;
        observer.frameDrawn = [&](const Picture& frame) { frames.push_back(ToFrame(frame)); };
        Trial trial;
        trial.seconds = 0.001;  // a timed trial would end after one frame
        trial.sprites = 300;
        trial.observer = &observer;
        trial.countedFrames = kCounted;
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        const int result = test(trial);
        EXPECT_EQ(result, kCounted);
        return frames;
    };
    std::vector<std::vector<Frame>> first;
    for (const auto& c : cases)
        first.push_back(draw(c.test));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::vector<Frame> again = draw(cases[i].test);
        ASSERT_EQ(first[i].size(), static_cast<size_t>(kCounted + 1));
        ASSERT_EQ(again.size(), first[i].size());
        for (size_t k = 0; k < again.size(); ++k) {
            EXPECT_TRUE(again[k].pixels == first[i][k].pixels) << "frame " << k;
            if (k > 0 && cases[i].moves) {
                EXPECT_EQ(again[k].pixels != again[k - 1].pixels, *cases[i].moves) << "frames " << k - 1 << " and " << k;
            }
        }
    }
}

}  // namespace
