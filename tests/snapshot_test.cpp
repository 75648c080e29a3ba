#include "programs/snapshot.h"
#include "sides/sdl/dynamic_text.h"
#include "sides/sfml/dynamic_text.h"
#include "sprite_checks.h"
#include "tables/descriptions.h"
#include "tables/libraries.h"
#include "tables/sides.h"

#include <SDL_rotozoom.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Bounds on a workload's whole-frame difference from SDL 1.2's frame.
struct FrameBounds {
    double share, mean;
};

// A side set against SDL 1.2, for SDL2 and SDL3 the renderer it is told to
// use (null: its own choice, OpenGL here), and the bounds on each workload's
// difference (below).
struct Contender {
    const char* name;
    Side side;
    const char* renderDriver;
    std::array<FrameBounds, kWorkloadCount> bounds;
    // Where its text lines' tops sit against SDL's, measured, and by how
    // many pixels more they may: the other fonts' rasterisers round each
    // line's top their own way, raylib's sits 2 px higher on every line.
    int lineShift = 0;
    int lineTolerance = 2;
};

// How ctest and the test's messages name the parameter.
void PrintTo(const Contender& contender, std::ostream* out)
{
    *out << contender.name;
}

// Each contender's frames of the fixed scene against SDL 1.2's.
class SnapshotParity : public ::testing::TestWithParam<Contender> {
protected:
    void SetUp() override
    {
        std::string error;
        const std::vector<ScenePlacement> scene = MakeScene();
        Frames sdlImages, contenderImages;
        ASSERT_TRUE(DrawSnapshotsOf(*LibrarySide("sdl"), scene, sdlImages, error)) << error;
        // The SDL2 and SDL3 runners take their environment from this process.
        if (GetParam().renderDriver)
            setenv("SDL_RENDER_DRIVER", GetParam().renderDriver, 1);
        const bool drawn = DrawSnapshotsOf(GetParam().side, scene, contenderImages, error);
        unsetenv("SDL_RENDER_DRIVER");
        ASSERT_TRUE(drawn) << error;
        ReleaseFontCache();
        for (int w = 0; w < kWorkloadCount; ++w) {
            difference[w] = CompareFrames(sdlImages[w], contenderImages[w]);
            sdl[w] = ToFrame(sdlImages[w]);
            contender[w] = ToFrame(contenderImages[w]);
        }
    }
    FrameDifference difference[kWorkloadCount];
    Frame sdl[kWorkloadCount], contender[kWorkloadCount];
};

// Bounds on the whole-frame difference, a little above what the libraries
// give here (measured with sdl-sfml-snapshot, SFML then SDL2 in brackets,
// then Allegro):
// - sprites and alpha-blended sprites at whole-pixel positions agree but for
//   rounding in the blend (0.000 %, mean 0.000 and 0.035; SDL2's software
//   renderer rounds its blend a little differently, mean 0.212);
// - rotating sprites differ by design: SDL_gfx's box grows right and down
//   from the sprite's corner, so each SDL image sits (W - w)/2, (H - h)/2
//   further right and down than SFML's or SDL2's, which turn in place; SFML
//   also filters where both SDLs sample the nearest texel (SFML 20.7 %,
//   mean 25.9; SDL2 20.5 %, mean 25.9, or 20.1 % and 25.3 in software);
// - text differs in glyph placement: SDL_ttf's and SFML's layouts drift
//   apart by a few pixels along a line (31.6 % and 31.2 %, mean 21.1 and
//   21.4); SDL2_ttf shapes the static line's capitals a little wider than
//   SDL_ttf (33.0 %, mean 22.1) and the dynamic lines exactly alike (0.000 %,
//   mean 0.025);
// - Allegro blends its premultiplied tint as SDL blends per-surface alpha
//   (0.000 %, mean 0.035), filters its turned bitmaps as SFML does (20.7 %,
//   mean 25.9), and lays out both texts as SDL_ttf does, glyph for glyph
//   (0.000 %, mean 0.038 and 0.025);
// - SDL3 draws the sprites as SDL2 does (0.000 %, mean 0.000 and 0.035; in
//   software mean 0.153 for the blend), turns them as SDL2 does (20.5 %,
//   mean 25.9; in software 20.1 %, 25.3), lays out the dynamic lines as
//   SDL_ttf does (0.000 %, mean 0.025, and 0.000 in software) and the
//   static line's capitals a little wider, as SDL2_ttf does but by less
//   (17.6 %, mean 9.1): its text engine draws SDL3_ttf's own glyphs;
// - raylib draws the sprites as SDL does (0.000 %, mean 0.000 and 0.035),
//   turns them as SDL2 does (20.5 %, mean 25.9), and draws smaller text:
//   its font size is the glyphs' pixel height where SDL_ttf's is the em,
//   and stb_truetype rasterises unhinted (41.4 % and 33.7 %, mean 28.0 and
//   22.4).
// A frame drawn over the last one (no clear) or at another opacity goes far
// past these; the finer checks below catch what they cannot.
INSTANTIATE_TEST_SUITE_P(
    Contenders, SnapshotParity,
    ::testing::Values(
        Contender{"SFML", *LibrarySide("sfml"), nullptr,
                  {{{0.0005, 0.1}, {0.0005, 0.1}, {0.22, 28.0}, {0.33, 23.0}, {0.33, 23.0}}}},
        Contender{"SDL2", *LibrarySide("sdl2"), nullptr,
                  {{{0.0005, 0.1}, {0.0005, 0.3}, {0.22, 28.0}, {0.35, 24.0}, {0.0005, 0.1}}}},
        Contender{"SDL2Software", *LibrarySide("sdl2"), "software",
                  {{{0.0005, 0.1}, {0.0005, 0.3}, {0.22, 28.0}, {0.35, 24.0}, {0.0005, 0.1}}}},
        Contender{"Allegro", *LibrarySide("allegro"), nullptr,
                  {{{0.0005, 0.1}, {0.0005, 0.1}, {0.22, 28.0}, {0.0005, 0.1}, {0.0005, 0.1}}}},
        Contender{"SDL3", *LibrarySide("sdl3"), nullptr,
                  {{{0.0005, 0.1}, {0.0005, 0.1}, {0.22, 28.0}, {0.19, 10.5}, {0.0005, 0.1}}}},
        Contender{"SDL3Software", *LibrarySide("sdl3"), "software",
                  {{{0.0005, 0.1}, {0.0005, 0.3}, {0.22, 28.0}, {0.19, 10.5}, {0.0005, 0.1}}}},
        Contender{"Raylib", *LibrarySide("raylib"), nullptr,
                  {{{0.0005, 0.1}, {0.0005, 0.1}, {0.22, 28.0}, {0.45, 31.0}, {0.37, 25.0}}}, -2, 0}),
    [](const ::testing::TestParamInfo<Contender>& info) { return std::string(info.param.name); });

TEST_P(SnapshotParity, WholeFramesDifferNoMoreThanMeasured)
{
    const std::array<FrameBounds, kWorkloadCount>& bounds = GetParam().bounds;
    for (int w = 0; w < kWorkloadCount; ++w) {
        EXPECT_LE(difference[w].differingShare, bounds[w].share) << kWorkloadNames[w];
        EXPECT_LE(difference[w].meanDifference, bounds[w].mean) << kWorkloadNames[w];
    }
}

// Each grid sprite alone in its cell: once the designed shift of SDL_gfx's
// box is allowed for, the two sides show the same image, turned the same
// way.
TEST_P(SnapshotParity, RotatedSpritesMatchOnceSdlGfxBoxShiftIsAllowedFor)
{
    const std::vector<ScenePlacement> scene = MakeScene();
    const Frame& a = sdl[kRotatingSprites];
    const Frame& b = contender[kRotatingSprites];
    for (int cell = 0; cell < kSceneGridColumns * kSceneGridRows; ++cell) {
        SCOPED_TRACE("grid cell " + std::to_string(cell));
        const int left = (cell % kSceneGridColumns) * kSceneCellWidth;
        const int top = (cell / kSceneGridColumns) * kSceneCellHeight;
        auto inCell = [&](const Frame& frame) {
            Frame part;
            part.width = kSceneCellWidth;
            part.height = kSceneCellHeight;
            for (int y = top; y < top + kSceneCellHeight; ++y)
                for (int x = left; x < left + kSceneCellWidth; ++x)
                    part.pixels.push_back(frame.At(x, y));
            return part;
        };
        const Frame cellSdl = inCell(a), cellSfml = inCell(b);
        const Area litSdl = FindPixels(cellSdl, IsLit), litSfml = FindPixels(cellSfml, IsLit);
        ASSERT_GT(litSfml.count, 500);

        const Frame image = ReferenceImage(scene[cell].image);
        int boxWidth = 0, boxHeight = 0;
        rotozoomSurfaceSize(image.width, image.height, kSnapshotAngle, 1.0, &boxWidth, &boxHeight);
        const double shiftX = litSdl.centreX - litSfml.centreX, shiftY = litSdl.centreY - litSfml.centreY;
        EXPECT_NEAR(shiftX, (boxWidth - image.width) / 2.0, 1.5);
        EXPECT_NEAR(shiftY, (boxHeight - image.height) / 2.0, 1.5);

        // Nearest-texel and filtered sampling differ by a pixel around each
        // colour edge: up to 8 % of the lit pixels here (shifts within 0.8
        // pixel of the box's).
        const int dx = static_cast<int>(std::lround(shiftX)), dy = static_cast<int>(std::lround(shiftY));
        int lit = 0, differing = 0;
        for (int y = 0; y < kSceneCellHeight; ++y)
            for (int x = 0; x < kSceneCellWidth; ++x) {
                const Rgb p = cellSfml.At(x, y);
                const bool inside = x + dx >= 0 && x + dx < kSceneCellWidth && y + dy >= 0 && y + dy < kSceneCellHeight;
                const Rgb q = inside ? cellSdl.At(x + dx, y + dy) : kBlack;
                if (!IsLit(p) && !IsLit(q))
                    continue;
                ++lit;
                differing += ChannelDistance(p, q) > kDifferenceTolerance;
            }
        EXPECT_LE(differing, lit * 0.15) << differing << " of " << lit;
    }
}

// SDL2, SDL3 and raylib turn the sprites through OpenGL about their middle,
// and all take the nearest texel (SDL3's default for a new texture
// filters): the same pixels, where a filtered turn differs at every colour
// edge (20 % of the frame against SDL2's, measured here).
TEST(SnapshotSampling, Sdl3AndRaylibTurnTheSpritesAsSdl2Does)
{
    std::string error;
    Frames sdl2;
    ASSERT_TRUE(DrawSnapshotsOf(*LibrarySide("sdl2"), MakeScene(), sdl2, error)) << error;
    for (const char* key : {"sdl3", "raylib"}) {
        SCOPED_TRACE(key);
        Frames other;
        ASSERT_TRUE(DrawSnapshotsOf(*LibrarySide(key), MakeScene(), other, error)) << error;
        const FrameDifference turned = CompareFrames(sdl2[kRotatingSprites], other[kRotatingSprites]);
        EXPECT_LE(turned.differingShare, 0.0005) << "mean " << turned.meanDifference;
    }
}

// What the warnings know of a side comes from its traits: a side whose
// renderer is OpenGL's must be marked as drawing through OpenGL (the
// software-renderer and paced-frames warnings name it), and one that names
// its renderer says how it syncs to the display: unsynced. Every library drawn
// only in a runner says which renderer it drew through.
TEST(SideTraits, ARendererThroughOpenGlIsMarkedSoAndDrawsUnsynced)
{
    for (const Side& side : AllSides()) {
        if (TraitsOf(side).inPlainBenchmark || !IsBuilt(side))
            continue;
        SCOPED_TRACE(side.key);
        bool renderer = false, vsync = false;
        for (const auto& [field, value] : DescribeSideLibrary(side)) {
            const auto endsWith = [&field = field](const std::string& end) {
                return field.size() > end.size() && field.compare(field.size() - end.size(), end.size(), end) == 0;
            };
            if (endsWith("_renderer")) {
                renderer = true;
                EXPECT_EQ(TraitsOf(side).throughOpenGl, value.rfind("opengl", 0) == 0) << field << ": " << value;
            }
            if (endsWith("_vsync")) {
                vsync = true;
                EXPECT_EQ(value, "0") << field;
            }
        }
        EXPECT_TRUE(renderer || !TraitsOf(side).ownProcess) << "a runner's library names its renderer";
        EXPECT_EQ(vsync, renderer) << "a renderer's vertical sync is recorded beside it";
    }
}

// Glyphs may drift apart along a line, but the lines start at the same
// heights and the text has the same colour on both sides.
TEST_P(SnapshotParity, TextLinesSitAtTheSameHeightsInTheSameColour)
{
    auto solidColour = [](const Frame& frame) {
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (const Rgb& c : frame.pixels)
            if (c.g >= 100 || c.b >= 100) {
                r += c.r, g += c.g, b += c.b;
                ++n;
            }
        return Rgb{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
    };
    for (const int w : {kStaticText, kDynamicText}) {
        SCOPED_TRACE(kWorkloadNames[w]);
        const std::vector<int> topsSdl = TextLineTops(sdl[w]), topsContender = TextLineTops(contender[w]);
        ASSERT_EQ(topsSdl.size(), static_cast<size_t>(kTextLineCount));
        ASSERT_EQ(topsContender.size(), topsSdl.size());
        for (size_t i = 0; i < topsSdl.size(); ++i)
            EXPECT_NEAR(topsContender[i], topsSdl[i] + GetParam().lineShift, GetParam().lineTolerance) << "line " << i;
        EXPECT_LE(ChannelDistance(solidColour(sdl[w]), solidColour(contender[w])), 3)
            << solidColour(sdl[w]) << " against " << solidColour(contender[w]);
    }
}

// ---- the tool ----

const std::string kSnapshotProgram = SNAPSHOT_PROGRAM;

TEST(SnapshotTool, WritesAPngOfAColumnPerSideAndALinePerWorkloadAndSide)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    std::ofstream("sheet.png") << "an earlier sheet, replaced";
    const auto filesBefore = FilesIn(".");
    const ProgramRun run = RunProgram(kSnapshotProgram, {"sheet.png"}, {}, Input::Closed, "", 60);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(FilesIn("."), filesBefore);
    // Readable by others as any new file is, not private like a temporary one.
    EXPECT_EQ(std::filesystem::status("sheet.png").permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::others_read);

    std::ifstream file("sheet.png", std::ios::binary);
    char signature[8] = {};
    file.read(signature, sizeof signature);
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    sf::Image sheet;
    ASSERT_TRUE(sheet.loadFromFile("sheet.png"));
    // Every side the program draws, SDL and SFML first.
    const std::vector<Side> sides = BuiltSides();
    ASSERT_GE(sides.size(), 4u);
    EXPECT_EQ(sheet.getSize(), sf::Vector2u(800 * static_cast<unsigned>(sides.size()), 3000));

    std::istringstream lines(run.output);
    std::vector<std::string> names(kWorkloadNames, kWorkloadNames + kWorkloadCount);
    for (size_t side = 2; side < sides.size(); ++side)
        for (const char* name : kWorkloadNames)
            names.push_back(name + (", " + sides[side].name));
    for (const std::string& name : names) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        double share = -1, mean = -1;
        char parsed[32] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "%31[^:]: differing=%lf%% mean=%lf", parsed, &share, &mean), 3) << line;
        EXPECT_EQ(std::string(parsed), name);
        EXPECT_GE(share, 0.0);
        EXPECT_LE(share, 100.0);
        EXPECT_GE(mean, 0.0);
    }
}

// The sides asked for, a build given by folder among them: a column each,
// and a line per workload for each after the first, named by its build. A
// copy of the installed library draws what the library does, pixel for
// pixel; a folder that cannot serve is refused before any window.
TEST(SnapshotTool, DrawsTheSidesAskedForBuildsAmongThem)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    CopyOfInstalledSdl("copy", false);
    const ProgramRun run = RunProgram(kSnapshotProgram, {"--sides", "sdl,sdl@copy,sfml", "sheet.png"}, {},
                                      Input::Closed, "", 60);
    ASSERT_EQ(run.status, 0) << run.errors;
    sf::Image sheet;
    ASSERT_TRUE(sheet.loadFromFile("sheet.png"));
    ASSERT_EQ(sheet.getSize(), sf::Vector2u(2400, 3000)) << "three sides";
    size_t sameAsFirst = 0;
    for (unsigned y = 0; y < 3000; y += 3)
        for (unsigned x = 0; x < 800; x += 3)
            sameAsFirst += sheet.getPixel(x, y) == sheet.getPixel(800 + x, y);
    EXPECT_EQ(sameAsFirst, 1000u * 267u) << "the copy's column is the library's";

    const std::vector<std::string> lines = SplitLines(run.output);
    ASSERT_EQ(lines.size(), 2u * kWorkloadCount) << run.output;
    for (int w = 0; w < kWorkloadCount; ++w) {
        EXPECT_EQ(lines[w], std::string(kWorkloadNames[w]) + ", SDL 1.2.15 (copy): differing=0.000% mean=0.000");
        EXPECT_EQ(lines[kWorkloadCount + w].rfind(std::string(kWorkloadNames[w]) + ": differing=", 0), 0u)
            << lines[kWorkloadCount + w];
    }

    const int windowsBefore = CountViewableWindows();
    const ProgramRun refused = RunProgram(kSnapshotProgram, {"--sides", "sdl,sdl@nowhere", "sheet.png"}, {},
                                          Input::Closed, "", 60);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.errors, "sdl-sfml-snapshot: --sides: sdl@nowhere: no such folder\n");
    EXPECT_EQ(CountViewableWindows(), windowsBefore);
}

TEST(SnapshotTool, WritesSnapshotPngByDefault)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    const ProgramRun run = RunProgram(kSnapshotProgram, {}, {}, Input::Closed, "", 60);
    ASSERT_EQ(run.status, 0) << run.errors;
    sf::Image sheet;
    EXPECT_TRUE(sheet.loadFromFile("snapshot.png"));
}

// Every failure is one line on the error stream, a non-zero status, no
// window left open, and the directory as it was: a sheet already there is
// kept byte for byte, and no other file is left behind.
TEST(SnapshotTool, FailsWithOneLineAndNoWindow)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> inputFiles;
        std::vector<std::string> environment;
    } cases[] = {
        {"two arguments", {"a.png", "b.png"}, InputFilesWithout(""), {}},
        {"not a PNG name", {"sheet.jpg"}, InputFilesWithout(""), {}},
        {"unwritable path", {"no/such/directory/sheet.png"}, InputFilesWithout(""), {}},
        {"missing image", {"sheet.png"}, InputFilesWithout("image3.bmp"), {}},
        {"missing font", {"sheet.png"}, InputFilesWithout("cheeseburger.ttf"), {}},
        {"no display", {"sheet.png"}, InputFilesWithout(""), {"DISPLAY"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedWorkDir dir(c.inputFiles);
        const std::string kept = "an earlier sheet\n";
        std::ofstream("sheet.png", std::ios::binary) << kept;
        const auto filesBefore = FilesIn(".");
        const int windowsBefore = CountViewableWindows();
        const ProgramRun run = RunProgram(kSnapshotProgram, c.arguments, c.environment, Input::Closed, "", 60);
        EXPECT_NE(run.status, 0);
        EXPECT_FALSE(run.errors.empty());
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(ReadWholeFile("sheet.png"), kept);
        EXPECT_EQ(FilesIn("."), filesBefore);
        EXPECT_EQ(CountViewableWindows(), windowsBefore);
    }
}

}  // namespace
