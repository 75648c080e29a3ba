/*
 * Tests the text drawing of the SDL and SFML sides by reading finished frames back and putting
 * them through the same check of position and colour. The dynamic tests pass in a clock that
 * returns a constant, so their text is the same on each run. The SFML tests also follow the font
 * cache through a deleted, a missing and a late font file, and the last test runs the complete
 * benchmarks without the font.
 */
#include "sides/sdl/dynamic_text.h"
#include "sides/sdl/static_text.h"
#include "sides/sfml/dynamic_text.h"
#include "sides/sfml/static_text.h"
#include "support.h"
#include "text_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

TEST(DynamicLine, WritesTheTimeAtTwoSignificantDigitsAndTheNumberInFull)
{
    // Two significant digits drop trailing zeros and switch to an exponent below 0.0001, so
    // 0.00005 gives 5e-05. Rounding can shorten the text, 4.999 to 5, and 12.5, an exact tie in
    // binary, goes to the even 12.
    const struct {
        int i;
        float t;
        const char* time;
    } cases[] = {
        {0, 2.0f, "2"}, {1, 3.14159f, "3.1"}, {2, 0.012345f, "0.012"}, {3, 0.5f, "0.5"},
        {4, 0.00005f, "5e-05"}, {5, 0.0f, "0"}, {6, 0.001f, "0.001"}, {19, 4.999f, "5"},
        {123, 12.5f, "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeDynamicLine(c.i, c.t),
                  "Hi, I'm the line number " + std::to_string(c.i) + " and the time elapsed is " + c.time + " sec");
}

class SdlTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen = StartSDL();
        ASSERT_NE(screen, nullptr);
        ASSERT_GE(TTF_Init(), 0);
        font = TTF_OpenFont(kFontFile, kFontSize);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion in SetUp failed, so the font may still be null.
        if (font)
            TTF_CloseFont(font);
        TTF_Quit();
        SDL_Quit();
    }
    SDL_Surface* screen = nullptr;
    TTF_Font* font = nullptr;
};

TEST_F(SdlTextTest, StaticLinesAreTealAndThirtyPixelsApart)
{
    SDL_Surface* line = TTF_RenderText_Blended(font, kStaticLine, kTextColourSDL);
    ASSERT_NE(line, nullptr);
    // The casts are needed because braces reject narrowing from the surface's int sizes.
    SDL_Rect rect = {0, 0, static_cast<Uint16>(line->w), static_cast<Uint16>(line->h)};
    DrawFrameSDL(screen, [&] { DrawStaticLinesSDL(line, screen, rect); });
    ExpectTwentyTealLines(ReadFrame(screen));
    SDL_FreeSurface(line);
}

TEST_F(SdlTextTest, DynamicLinesAreTealAndThirtyPixelsApart)
{
    EXPECT_TRUE(DrawFrameSDL(screen, [&] { return DrawDynamicLinesSDL(font, screen, [] { return 2.5f; }); }));
    ExpectTwentyTealLines(ReadFrame(screen));
}

class SfmlTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateWindowSFML(window);
        SetUpTextSFML(text, kStaticLine);
    }
    // Empties the cache between tests; a font left by an earlier one would keep the missing-font
    // test from seeing a failed load.
    void TearDown() override { ReleaseFontCache(); }
    sf::RenderWindow window;
    sf::Text text;
};

TEST_F(SfmlTextTest, StaticLinesAreTealAndThirtyPixelsApart)
{
    DrawFrameSFML(window, [&] { DrawStaticLinesSFML(window, text); });
    ExpectTwentyTealLines(ReadFrame(window));
}

TEST_F(SfmlTextTest, DynamicLinesAreTealAndThirtyPixelsApart)
{
    DrawFrameSFML(window, [&] { DrawDynamicLinesSFML(window, text, [] { return 2.5f; }); });
    ExpectTwentyTealLines(ReadFrame(window));
}

// The first draw loads the font; later draws, in this test or the next, use
// the cached one without touching the file again.
TEST_F(SfmlTextTest, OneLoadServesEveryLaterDraw)
{
    // The font is deleted by its relative path below, so the test first switches to a working
    // directory of its own.
    ScopedWorkDir dir({kFontFile});
    const sf::Font* loaded = CachedFont(kFontFile);
    ASSERT_NE(loaded, nullptr);
    std::filesystem::remove(kFontFile);
    // The same pointer, with the file gone, shows that the cache answered and not a second load.
    EXPECT_EQ(CachedFont(kFontFile), loaded);
    DrawFrameSFML(window, [&] { DrawDynamicLinesSFML(window, text, [] { return 1.0f; }); });
    EXPECT_EQ(text.getFont(), loaded);
}

// While the font is missing each draw tries again, reports it and draws
// nothing; once the file appears the next draw picks it up.
TEST_F(SfmlTextTest, MissingFontIsRetriedAtEachDrawUntilItAppears)
{
    ScopedWorkDir dir({});
    std::ostringstream errors;
    // SFML writes its load errors to sf::err(), captured here for counting. The old buffer must be
    // put back before errors goes out of scope, or the stream would keep a dangling pointer.
    std::streambuf* previous = sf::err().rdbuf(errors.rdbuf());
    DrawFrameSFML(window, [&] { DrawStaticLinesSFML(window, text); });
    sf::err().rdbuf(previous);

    size_t reports = 0;
    // Counts how often the file name appears, stepping one character past each match. One report
    // for each text line means that every line tried the load again, not just the first.
    for (size_t at = errors.str().find(kFontFile); at != std::string::npos; at = errors.str().find(kFontFile, at + 1))
        ++reports;
    EXPECT_EQ(reports, static_cast<size_t>(kTextLineCount));
    const Frame blank = ReadFrame(window);
    // A fully black frame shows that the failed draws left no ink.
    EXPECT_EQ(std::count(blank.pixels.begin(), blank.pixels.end(), kBlack), blank.width * blank.height);

    std::filesystem::copy_file(InputPath(kFontFile), kFontFile);
    DrawFrameSFML(window, [&] { DrawStaticLinesSFML(window, text); });
    ExpectTwentyTealLines(ReadFrame(window));
}

// Without the font the SDL text tests fail; the SFML ones draw no text but
// still run their budget.
TEST(TextSetUp, MissingFontFailsSdlButNotSfml)
{
    ScopedWorkDir dir(InputFilesWithout(kFontFile));
    // The window counts below must return to this number, which shows that the failing SDL runs
    // and the finished SFML runs both close their windows.
    const int windowsBefore = CountViewableWindows();
    EXPECT_EQ(StaticTextSDL(), kFailedTest);
    EXPECT_EQ(DynamicTextSDL(), kFailedTest);
    EXPECT_EQ(CountViewableWindows(), windowsBefore);
    // A small budget keeps the two SFML runs short, as they go on to the end without a font.
    const Trial shortTrial{0.5};
    EXPECT_GT(StaticTextSFML(shortTrial), kFailedTest);
    EXPECT_GT(DynamicTextSFML(shortTrial), kFailedTest);
    EXPECT_EQ(CountViewableWindows(), windowsBefore);
    ReleaseFontCache();
}

}  // namespace
