// The environment probe, the warnings, and the JSON, CSV and Markdown
// exports: their rules as plain functions, and the files the program writes.

#include "analyse/warnings.h"
#include "driver/session.h"
#include "export/count_tables.h"
#include "export/count_json.h"
#include "export/csv.h"
#include "export/history_page.h"
#include "export/html.h"
#include "export/json.h"
#include "export/markdown.h"
#include "export/markdown_cell.h"
#include "export/side_colour.h"
#include "report/count_report.h"
#include "report/measurement_report.h"
#include "report/sweep_report.h"
#include "report/wording.h"
#include "settings/options.h"
#include "support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

TEST(Warnings, SoftwareRenderersBuildsAndPacedFrames)
{
    // The last name is in capitals, so the match has to ignore case.
    for (const char* renderer : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 Software Rasterizer",
                                 "LLVMPIPE"})
        EXPECT_TRUE(IsSoftwareRenderer(renderer)) << renderer;
    // The AMD driver's string names LLVM as llvmpipe's does, so "LLVM" alone must not count as a
    // sign of software rendering.
    for (const char* renderer : {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)",
                                 "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce RTX 3060/PCIe/SSE2"})
        EXPECT_FALSE(IsSoftwareRenderer(renderer)) << renderer;
    // With no renderer known, as where the probe reached no OpenGL, there is nothing to warn of.
    EXPECT_FALSE(RendererWarning(std::nullopt, DefaultSides()));
    // The sides that draw through OpenGL, named; none, no warning.
    const std::string llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
    // The part of the warning that stays the same for any list of sides. What follows it names the
    // sides and takes its verb from their number: "side measures" for one, "sides measure" for
    // more.
    const std::string start = "warning: the OpenGL renderer is a software rasteriser (" + llvmpipe + "): the ";
    // SDL is in each list and in no warning, as it does not draw through OpenGL. Three names are
    // joined with a comma and an "and", and a list of SDL alone leaves nobody to name, so no
    // warning comes at all.
    const struct {
        std::vector<Side> sides;
        std::optional<std::string> warning;
    } renderers[] = {
        {DefaultSides(), start + "SFML side measures the CPU, not a GPU"},
        {{*LibrarySide("sdl"), *LibrarySide("allegro")}, start + "Allegro side measures the CPU, not a GPU"},
        {{*LibrarySide("sdl"), *LibrarySide("sfml"), *LibrarySide("sdl2"), *LibrarySide("allegro")}, start + "SFML, SDL2 and Allegro sides measure the CPU, not a GPU"},
        {{*LibrarySide("sdl")}, std::nullopt},
    };
    for (const auto& c : renderers)
        EXPECT_EQ(RendererWarning(llvmpipe, c.sides), c.warning);
    EXPECT_FALSE(RendererWarning(std::string("NVIDIA GeForce RTX 3060/PCIe/SSE2"), DefaultSides()));

    // Each call that warns differs from the quiet third one in one flag and in the build type: the
    // first call in the first flag, the second call in the second.
    EXPECT_TRUE(BuildWarning(false, false, "Debug"));
    EXPECT_TRUE(BuildWarning(true, true, "RelWithDebInfo"));
    EXPECT_FALSE(BuildWarning(true, false, "Release"));

    // Frame times that swing evenly about a mean: the even places lie below it by the jitter and
    // the odd ones above. With 16.667 and 0.05 they alternate between 16.617 and 16.717 ms, so an
    // even count averages the given value.
    const auto steady = [](double ms, int count, double jitter) {
        std::vector<double> frames;
        for (int i = 0; i < count; ++i)
            frames.push_back(ms + (i % 2 ? jitter : -jitter));
        return frames;
    };
    // A rate is recognised only if the frames are near its period, close together and numerous
    // enough. 17.0 ms is 2% over the 16.667 ms of 60 Hz and passes; 16.9 ms is nearer, but swings
    // of 0.5 ms rule it out. 15.0 ms is about 66.7 Hz, between 60 and 75, and nine frames are too
    // few even with no jitter.
    const struct {
        const char* name;
        std::vector<double> frames;
        std::optional<int> hertz;
    } cases[] = {
        {"60 Hz", steady(16.667, 100, 0.05), 60},
        {"60 Hz, 2% slow", steady(17.0, 100, 0.05), 60},
        {"near 60 Hz, but a software renderer's spread", steady(16.9, 100, 0.5), std::nullopt},
        {"75 Hz", steady(13.333, 100, 0.1), 75},
        {"120 Hz", steady(8.333, 100, 0.05), 120},
        {"144 Hz", steady(6.944, 100, 0.05), 144},
        {"between rates", steady(15.0, 100, 0.05), std::nullopt},
        {"60 Hz on average but spread wide", steady(16.667, 100, 4.0), std::nullopt},
        {"too few frames", steady(16.667, 9, 0.0), std::nullopt},
        {"fast and free", steady(0.8, 1000, 0.05), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PacedRefreshRate(c.frames), c.hertz) << c.name;

    // Paced frames are vertical sync's only where a side presents through
    // OpenGL, as every library of the registry but SDL 1.2 does: it hands
    // the X server its frames, whatever their pace. A build is warned of as
    // its library is.
    struct PacedCase {
        Side side;
        bool warned;
    };
    // The two builds stand first with their expected answers written out. The loop after them adds
    // the registry's own sides, so a library added there is expected to warn unless its key is
    // "sdl".
    std::vector<PacedCase> sides = {{BuildSide(*LibrarySide("sfml"), "/builds/sfml"), true},
                                    {BuildSide(*LibrarySide("sdl"), "/builds/sdl12-compat"), false}};
    for (const Side& side : AllSides())
        sides.push_back({side, side.key != "sdl"});
    // The same frames at 60 Hz go to each side, so the side alone decides whether a warning comes.
    // Test and run are set because the message names them.
    for (const auto& c : sides) {
        TrialStep step;
        step.test = TestOf(kSprites);
        step.side = c.side;
        step.run = 2;
        const std::optional<std::string> warning = PacedFramesWarning(step, steady(16.667, 100, 0.05));
        EXPECT_EQ(warning.has_value(), c.warned) << c.side.key;
        if (warning) {
            // rfind from position 0 can match at the start of the text and nowhere else, so a
            // result of 0 means "begins with". The tests below use the same idiom.
            EXPECT_EQ(warning->rfind("warning: " + c.side.name + "'s frames in sprites, run 2, came at the pace of a "
                                     "60 Hz refresh", 0),
                      0u)
                << *warning;
        }
    }
}

// The machine changed speed under a test when its blocks of runs differ
// more than chance allows (p below 0.01), on any of its comparisons.
TEST(Warnings, AMachineThatChangedSpeedIsNamedWithTheTestsItTouched)
{
    // Each drifting comparison's blocks differ by another ratio: the warning
    // gives the largest, wherever it comes.
    const auto testWith = [](int test, std::vector<std::optional<double>> pValues, double varianceRatio = 4.1) {
        // A summary with just what the drift warning needs: a test by its place in the sequence
        // and one comparison for each p value. A p of nullopt leaves the components unset, as for
        // a comparison with too few runs to form blocks. The variance ratio is shared by the
        // comparisons of one summary.
        TestSummary summary;
        summary.test = TestSequence()[static_cast<size_t>(test)];
        for (const std::optional<double>& p : pValues) {
            Comparison comparison;
            if (p)
                comparison.ratio.components = VarianceComponents{3, 5, 0.1, 0.1, varianceRatio, *p};
            summary.comparisons.push_back(comparison);
        }
        return summary;
    };
    // 0.011 and 0.009 lie on either side of the limit of 0.01. With three tests the ratios are
    // 2.5, 4.1 and 3.2, so the largest is neither first nor last. In the last case 9.0 belongs to
    // a test whose p is 0.3: it did not drift, and 4.1 must still be the figure given.
    const struct {
        const char* name;
        std::vector<TestSummary> tests;
        const char* named;  // nullptr: no warning
    } cases[] = {
        {"steady", {testWith(0, {0.2}), testWith(3, {0.011})}, nullptr},
        {"too few runs for blocks", {testWith(0, {std::nullopt})}, nullptr},
        {"one test", {testWith(0, {0.2}), testWith(3, {0.009})}, "in static-text, "},
        {"the third side's comparison", {testWith(1, {0.5, 0.001})}, "in alpha-sprites, "},
        {"three tests", {testWith(0, {0.001}, 2.5), testWith(2, {0.004}), testWith(4, {0.0}, 3.2)},
         "in sprites, rotating-sprites and dynamic-text, "},
        {"a larger ratio that did not drift", {testWith(0, {0.001}), testWith(1, {0.3}, 9.0)}, "in sprites, "},
    };
    for (const auto& c : cases) {
        MeasurementSummary measurement;
        measurement.tests = c.tests;
        const std::optional<std::string> warning = MachineDriftWarning(measurement);
        // An ASSERT, because the checks below use c.named: past this line a warning implies that
        // the name is not null.
        ASSERT_EQ(warning.has_value(), c.named != nullptr) << c.name;
        if (warning) {
            EXPECT_EQ(warning->rfind("warning: the machine's speed changed during the measurement: ", 0), 0u) << *warning;
            // The "in " before the names and the comma after them pin both ends of the list, so a
            // further test named before or after them would fail here.
            EXPECT_NE(warning->find(c.named), std::string::npos) << *warning;
            EXPECT_NE(warning->find("up to 4.1 times"), std::string::npos) << "the largest ratio: " << *warning;
        }
    }
}

TEST(Exports, FieldsAreQuotedAndEscapedWhereTheyMustBe)
{
    // The two formats escape different things. CSV quotes a field for a comma, a quote or a line
    // break and doubles the quotes in it; Markdown escapes the bar and the characters of markup.
    // An ampersand that already begins an entity is escaped too, so "&amp;" becomes "&amp;amp;"
    // and is displayed as it was typed.
    const struct {
        const char* text;
        const char* csv;
        const char* markdown;
    } cases[] = {
        {"sprites", "sprites", "sprites"},
        {"a,b", "\"a,b\"", "a,b"},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\""},
        {"two\nlines", "\"two\nlines\"", "two\nlines"},
        {"a|b", "a|b", "a\\|b"},
        {"<img src=x onerror=alert(1)>&amp;", "<img src=x onerror=alert(1)>&amp;", "&lt;img src=x onerror=alert(1)&gt;&amp;amp;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvField(c.text), c.csv);
        EXPECT_EQ(MarkdownCell(c.text), c.markdown);
    }
}

// The records of a CSV text as RFC 4180 reads them. A quote or a line
// break inside an unquoted field, or a record not ended by CRLF, is a
// failure: a lenient reader would take them in, a strict one would not.
std::vector<std::vector<std::string>> CsvRecords(const std::string& text)
{
    std::vector<std::vector<std::string>> records;
    size_t at = 0;
    while (at < text.size()) {
        // The reference stays good for the whole record, as the outer vector grows again only when
        // the next record begins.
        std::vector<std::string>& fields = records.emplace_back();
        // One pass for each field. A comma at its end asks for another pass, so a comma just
        // before the line end gives an empty last field, and an empty field still counts.
        for (bool more = true; more;) {
            std::string& field = fields.emplace_back();
            if (text[at] == '"') {
                // Starts past the opening quote and ends at a quote that is not doubled. For a
                // doubled one the first quote is added and stepped over, and the loop's own step
                // passes the second: "a""b" in quotes reads as a"b.
                for (++at; at < text.size() && (text[at] != '"' || text.compare(at, 2, "\"\"") == 0); ++at)
                    field += text[at] == '"' ? text[at++] : text[at];
                // Steps past the closing quote, so that a comma or the line end must come next.
                ++at;
            } else {
                // A comma or a carriage return ends an unquoted field. A line feed does not: it is
                // reported, since a field holding one had to be quoted.
                for (; at < text.size() && text[at] != ',' && text[at] != '\r'; ++at) {
                    if (text[at] == '"' || text[at] == '\n') {
                        ADD_FAILURE() << "a bare " << (text[at] == '"' ? "quote" : "line feed") << " in " << text;
                        return records;
                    }
                    field += text[at];
                }
            }
            more = at < text.size() && text[at] == ',';
            // Adds 1 for a comma, which is stepped over, and 0 otherwise, so that the line end is
            // still ahead for the check below.
            at += more;
        }
        // Also catches text between a closing quote and the next comma, which stops the field loop
        // short of a line end.
        if (text.compare(at, 2, "\r\n") != 0) {
            ADD_FAILURE() << "a record not ended by CRLF at " << at << " in " << text;
            return records;
        }
        at += 2;
    }
    return records;
}

// The page's data for its script, as the JSON inside its data element.
nlohmann::json PageData(const std::string& page)
{
    const std::string start = "<script type=\"application/json\" id=\"page-data\">";
    const size_t from = page.find(start) + start.size();
    // The data ends at the first closing tag after its start. A name holding "</script>" that was
    // written unescaped would cut the JSON there, and parse would throw.
    return nlohmann::json::parse(page.substr(from, page.find("</script>", from) - from));
}

// Every export of a measurement, a sweep and a count of SDL against a
// build named after its folder, and the page of a history whose machine,
// build and path are the folder.
struct ExportsOfABuild {
    // In the order results, sweep, count, history. The test below takes the count's page by its
    // place, 2, and pairs pages of two folders by place.
    std::vector<std::pair<std::string, std::string>> pages;  // by kind
    std::string csv;
    std::vector<std::string> markdown;  // the measurement's, the sweep's and the count's
};

ExportsOfABuild ExportsOfABuildIn(const std::string& folder)
{
    const Side sdl = *LibrarySide("sdl");
    // The build shares SDL's library entry but has its own folder, name and key. The name carries
    // the folder, which is how outside text gets into the exports.
    const std::vector<Side> sides = {sdl, {sdl.library, "/builds/" + folder, "SDL 1.2.15 (" + folder + ")", "sdl@1.2.15-00c0ffee"}};
    // The sides take turns at going first, so RunOrder is asked for this list of sides: in run 1
    // SDL leads, in run 2 the build does. The counts are 101 and 102 frames against 90.
    const auto run = [&sides](int number) {
        RunResult result = RunOf(number, 100 + number, 90);
        result.order = RunOrder(sides, number);
        return result;
    };
    Measurement measurement;
    measurement.sides = sides;
    measurement.tests.push_back({TestOf(kSprites), {run(1), run(2)}});
    Sweep sweep;
    sweep.sides = sides;
    // Two points, of 250 and 500 sprites, with one run each.
    sweep.tests.push_back({TestOf(kSprites), {{250, {run(1)}}, {500, {run(2)}}}});
    Count count;
    count.sides = sides;
    count.framesAsked = 2;
    // Two frames for each side, with 4000 instructions in all for SDL and 2000 for the build, so
    // the build does half the work per frame.
    count.tests.push_back({TestOf(kSprites), {{2, 4000, "", {}}, {2, 2000, "", {}}}});
    HistorySummary history;
    // Here the folder stands for the machine and for the build by itself, without the "SDL 1.2.15"
    // around it, so the markup reaches the page by these ways as well as by the path.
    history.machines = {folder};
    history.countKeys = {folder};
    MeasurementSettings settings = MeasurementSettingsOf(Options());
    settings.runs = 2;
    settings.tests = {TestOf(kSprites)};
    const Environment environment;
    const std::vector<std::string> warnings;
    // A sweep is analysed beside an empty measurement, and a measurement with a null sweep. Which
    // of the two an analysis holds decides what the exports write.
    const Analysis measured = Analyse(measurement, nullptr), swept = Analyse(Measurement(), &sweep);
    // A fixed start time and an empty environment leave the folder as the one thing in which two
    // calls of this function differ, so their exports can be compared character count by character
    // count.
    const Results results{settings, environment, warnings, measured, "2026-12-16T00:00:00Z", "", {}};
    const Results sweepResults{settings, environment, warnings, swept, "2026-12-16T00:00:00Z", "", {}};
    return {{{"results", HtmlExport(results)},
             {"sweep", HtmlExport(sweepResults)},
             {"count", CountHtml(count, CountFigures(count), "2026-12-16T00:00:00Z")},
             {"history", HistoryPage(history, "/histories/" + folder)}},
            CsvExport(results),
            {MarkdownExport(results), MarkdownExport(sweepResults), CountMarkdown(count, CountFigures(count))}};
}

// The bars of each line of a Markdown text that are not escaped: the
// table's columns.
std::vector<size_t> MarkdownBars(const std::string& markdown)
{
    std::vector<size_t> bars;
    for (const std::string& line : SplitLines(markdown))
        bars.push_back(std::count(line.begin(), line.end(), '|') - std::count(line.begin(), line.end(), '\\'));
    return bars;
}

// A build named with markup, the end of a script, quotes, a comma, a line
// break or a bar. Each page holds as many "<" and ">" as with a plain name:
// the name adds no element, and it is in the page's data, read back, as it
// was. The CSV holds it as one field, and each Markdown table as one cell.
TEST(Exports, ANameFromOutsideIsTextOnEveryPageAndOneFieldInTheCsv)
{
    // The measure for all that follows: the same exports with a folder name that needs no
    // escaping.
    const ExportsOfABuild plain = ExportsOfABuildIn("plain");
    // "&amp;" is in one name to show that text already looking escaped comes back unchanged, and
    // the name with a carriage return and line feed would end a CSV record if it were not quoted.
    for (const std::string folder : {"<i>b", "<img src=x onerror=alert(1)>", "a</script><!--<script>&amp;",
                                     "say \"hi\", 'then'\r\nbye", "a|b"}) {
        SCOPED_TRACE(folder);
        const std::string name = "SDL 1.2.15 (" + folder + ")";
        const ExportsOfABuild marked = ExportsOfABuildIn(folder);
        // Both lists of pages are built by the same function, so place p is the same kind of page
        // in each.
        for (size_t p = 0; p < marked.pages.size(); ++p) {
            const auto& [kind, page] = marked.pages[p];
            const std::string& plainPage = plain.pages[p].second;
            for (const char markup : {'<', '>'})
                EXPECT_EQ(std::count(page.begin(), page.end(), markup), std::count(plainPage.begin(), plainPage.end(), markup))
                    << kind << ": the name's " << markup << " written as it is";
            // These two pages keep their list of sides in the data, with the build second. The
            // count's page keeps the name as a chart label, which is checked after the loop.
            if (kind == "results" || kind == "sweep") {
                EXPECT_EQ(PageData(page)["sides"][1]["name"], name) << kind;
            }
        }
        EXPECT_EQ(PageData(marked.pages[2].second)["datasets"][0]["label"], name);
        const std::vector<std::vector<std::string>> rows = CsvRecords(marked.csv);
        // A heading, then two runs of two sides: 1 + 2 * 2 rows. A line break in the name that was
        // taken for a record's end would change the number.
        ASSERT_EQ(rows.size(), 5u);
        const std::string sdl = LibrarySide("sdl")->name;
        for (size_t row = 1; row < rows.size(); ++row) {
            ASSERT_EQ(rows[row].size(), 14u) << row;
            // Within a run the rows keep the order of the sides, whichever drew first: odd rows
            // are SDL's, even rows the build's. Rows 1 and 2 are run 1, which SDL began, and rows
            // 3 and 4 are run 2, which the build began.
            EXPECT_EQ(rows[row][2], row % 2 ? sdl : name);
            EXPECT_EQ(rows[row][3], row < 3 ? sdl : name) << "the side that went first";
        }
        // (A line break has no place in a Markdown table: the cell keeps it.)
        if (folder.find_first_of("\r\n") != std::string::npos)
            continue;
        // Compared line by line, so a bar from the name that opened a new column shows as a larger
        // count on its line.
        for (size_t m = 0; m < marked.markdown.size(); ++m)
            EXPECT_EQ(MarkdownBars(marked.markdown[m]), MarkdownBars(plain.markdown[m])) << marked.markdown[m];
    }
}

// Without a display the probe leaves the OpenGL and X fields out, and the
// program does not abort.
TEST(Environment, PrintsItsFieldsAndLeavesOutWhatItCannotReach)
{
    for (const bool display : {true, false}) {
        ProgramCall call;
        call.arguments = {"--env"};
        // This has to leave the program without a display, since the checks below then expect none
        // of the fields of OpenGL or X.
        if (!display)
            call.environment = {"DISPLAY"};
        call.timeLimitSeconds = 30;
        const ProgramRun run = RunProgram(call);
        EXPECT_EQ(run.status, 0) << run.errors;
        std::set<std::string> keys;
        for (const std::string& line : SplitLines(run.output)) {
            // Splits at the first colon and space, so a value may hold more of them. Without one
            // the line has no key, and the ASSERT stops before the whole line is taken for it.
            const size_t colon = line.find(": ");
            ASSERT_NE(colon, std::string::npos) << line;
            keys.insert(line.substr(0, colon));
        }
        // These come from the libraries, the build and the system, so they are required with and
        // without a display.
        for (const char* key : {"sdl_version", "sdl_ttf_version", "sdl_gfx_version", "sfml_version", "cpu_model",
                                "logical_cores", "operating_system", "kernel", "compiler", "build_type", "allocator"})
            EXPECT_EQ(keys.count(key), 1u) << key;
        // The same six keys must all be there with a display and all be gone without one: a field
        // that cannot be reached is left out, not printed empty.
        for (const char* key : {"gl_vendor", "gl_renderer", "gl_version", "x_display", "x_vendor", "screen_width"})
            EXPECT_EQ(keys.count(key), display ? 1u : 0u) << key << (display ? " with" : " without") << " a display";
        EXPECT_NE(run.output.find("sdl_version: 1.2."), std::string::npos);
    }
}

// A run of both sides with these counts, every frame taking its share of a
// second, the given run's side first.
std::string Rounded(double value, int decimals)
{
    // Fixed notation keeps the zeros at the end, as the report's columns do: 90 to one decimal is
    // "90.0", not "90".
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Every output of one analysed result, as the program writes them: the
// report (a sweep's or a measurement's), the JSON, the CSV's lines and the
// Markdown.
struct Renderings {
    std::string report;
    nlohmann::json json;
    // Split at the line ends, with the heading at 0, so the first row of figures is at 1.
    std::vector<std::string> csv;
    std::string markdown;
};

Renderings RenderAll(const Analysis& analysis, const MeasurementSettings& settings)
{
    const Environment environment;
    const std::vector<std::string> warnings;
    const Results results{settings, environment, warnings, analysis, "2026-12-16T00:00:00Z", "", {}};
    std::ostringstream report;
    // The same choice as between the two kinds of result: an analysis that holds a sweep is
    // reported as one, and its measurement is then left alone.
    if (analysis.sweep)
        WriteSweepReport(report, *analysis.sweep);
    else
        WriteMeasurementReport(report, analysis.measurement, settings);
    // Parsing throws on invalid JSON, so a test that gets past this call has a well-formed
    // document. The CSV is split at CRLF, the ending its records carry.
    return {report.str(), nlohmann::json::parse(JsonExport(results)), SplitLines(CsvExport(results), "\r\n"),
            MarkdownExport(results)};
}

// Each library keeps its colour wherever it stands in a list of sides, and
// no two sides of a list share one, however many: a build listed after
// another side of its library is a darker shade of that library's. The
// results file and the page carry the colours of their own sides.
TEST(Renderers, EverySideKeepsItsLibrarysColourAndNoTwoShareOne)
{
    const std::vector<Side> all = AllSides();
    const std::vector<Side> reversed(all.rbegin(), all.rend());
    // A side at place s of the list is at size - 1 - s of the reversed one. Equal colours at both
    // places show that the place plays no part.
    for (size_t s = 0; s < all.size(); ++s)
        EXPECT_EQ(SideColour(all, s), SideColour(reversed, all.size() - 1 - s)) << all[s].key;
    std::vector<Side> withBuilds = all;
    // Two builds of the same library, so that a second darker shade is needed and has to differ
    // from the first.
    withBuilds.push_back(BuildSide(*LibrarySide("sdl"), "/builds/a"));
    withBuilds.push_back(BuildSide(*LibrarySide("sdl"), "/builds/b"));
    std::set<std::string> colours;
    for (size_t s = 0; s < withBuilds.size(); ++s)
        colours.insert(SideColour(withBuilds, s));
    // A set drops duplicates, so it is as large as the list only if no colour came twice.
    EXPECT_EQ(colours.size(), withBuilds.size());
    // A build of a library's later binary interface (SFML 2.6's) is its
    // library's, in its library's colour.
    for (const Side& side : all) {
        // Applies to the libraries whose traits name a later interface; the others have nothing to
        // compare.
        if (!side.library->traits->laterInterface)
            continue;
        const Side build = BuildSide(side, "/builds/a", 1);
        // In both lists the build is at place 1, after its library's own side, so the two calls
        // ask for the same shade and may differ by the interface alone.
        EXPECT_EQ(SideColour({side, build}, 1), SideColour({side, BuildSide(side, "/builds/a")}, 1)) << side.key;
    }

    // SFML first: its colour is SFML's, not the first place's.
    Measurement measurement;
    measurement.sides = {*LibrarySide("sfml"), *LibrarySide("sdl")};
    measurement.tests.push_back({TestOf(kSprites), {RunOf(1, 120, 80)}});
    const Analysis analysis = Analyse(measurement, nullptr);
    MeasurementSettings settings = MeasurementSettingsOf(Options());
    settings.tests = {TestOf(kSprites)};
    settings.sides = measurement.sides;
    const Environment environment;
    const std::vector<std::string> warnings;
    const Results results{settings, environment, warnings, analysis, "2026-12-16T00:00:00Z", "", {}};
    const nlohmann::json json = nlohmann::json::parse(JsonExport(results));
    const std::string page = HtmlExport(results);
    for (size_t s = 0; s < measurement.sides.size(); ++s) {
        // The side's place in the full registry, not in this measurement. The colour expected is
        // read there, where SFML is not first, and then looked for in exports where it is.
        const size_t place = static_cast<size_t>(
            std::find(all.begin(), all.end(), measurement.sides[s]) - all.begin());
        const std::string colour = SideColour(all, place);
        EXPECT_EQ(json["settings"]["sides"][s]["colour"], colour) << s;
        // The page's style classes are numbered by the place in the measurement's own list, so
        // class 0 is SFML's here.
        EXPECT_TRUE(Contains(page, ".side-" + std::to_string(s) + " { color: " + colour + "; }")) << s;
    }
}

// The report and the three exports are each drawn from one analysed result:
// whatever figure two of them show, they show alike.
TEST(Renderers, EveryOutputOfOneMeasurementShowsTheSameFigures)
{
    Measurement measurement;
    measurement.sides = DefaultSides();
    // The counts are out of order on purpose of the median: 120, 131 and 110 give a median of 120
    // and a range of 110 to 131, and SFML's 80, 75 and 90 give 80 and 75 to 90.
    measurement.tests.push_back({TestOf(kSprites), {RunOf(1, 120, 80), RunOf(2, 131, 75), RunOf(3, 110, 90)}});
    measurement.tests.push_back({TestOf(kStaticText), {RunOf(1, 5000, 1500), RunOf(2, 5200, 1480), RunOf(3, 4900, 1530)}});
    const Analysis analysis = Analyse(measurement, nullptr);
    MeasurementSettings settings = MeasurementSettingsOf(Options());
    settings.runs = 3;
    settings.tests = {TestOf(kSprites), TestOf(kStaticText)};
    // From here the JSON is the source of the figures. They are put through the program's own
    // formatting functions, and the resulting text is looked for in the report and in the
    // Markdown.
    const auto [report, json, csv, markdown] = RenderAll(analysis, settings);

    ASSERT_EQ(json["tests"].size(), 2u);
    // Starts after the heading and runs on through both tests, because the CSV has one list of
    // rows for all of them.
    size_t csvRow = 1;
    for (size_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        const nlohmann::json& test = json["tests"][t];
        const nlohmann::json& summary = test["summary"];
        // The Markdown row is put together cell by cell as the figures are read, and compared once
        // at the end. The order of the additions below is therefore the order of the columns.
        std::string markdownRow = "| " + test["name"].get<std::string>() + " | 3";
        for (const char* side : {"sdl", "sfml"}) {
            const nlohmann::json& figures = summary[side];
            const std::string median = FormatMedianCount(figures["median_frames"].get<double>());
            const std::string range = std::to_string(figures["min_frames"].get<int>()) + " to " +
                                      std::to_string(figures["max_frames"].get<int>());
            // Starts at " displayed", without the name, because the report pads names to a common
            // width.
            EXPECT_TRUE(Contains(report, " displayed " + median + " frames (median of 3 runs, " + range + "; frame " +
                                             FormatMilliseconds(figures["frame_ms"]["median"]) + " median"))
                << side << "\n" << report;
            markdownRow += " | " + median + " (" + range + ")";
        }
        const nlohmann::json& ratio = summary["ratio"];
        const std::string percent = std::to_string(ratio["percent"].get<long long>()) + "%";
        const std::string interval = IntervalText({ratio["interval"]["low"], ratio["interval"]["high"]});
        EXPECT_TRUE(Contains(report, "--> SFML draws " + percent + " of SDL's frame rate (95% confidence " + interval + ")"))
            << report;
        // The verdict is worded from the analysis itself, since the JSON holds a key for it and
        // not the sentence.
        const std::string verdict = VerdictText(analysis.measurement.tests[t].comparisons.front());
        EXPECT_TRUE(Contains(report, "    " + verdict + "\n")) << report;
        // The ratio with the start-up frames left out, which has its own percentage and interval.
        const nlohmann::json& steady = summary["steady_ratio"];
        const std::string steadyPercent = std::to_string(steady["percent"].get<long long>()) + "%";
        const std::string steadyInterval = IntervalText({steady["interval"]["low"], steady["interval"]["high"]});
        EXPECT_TRUE(Contains(report, "    after start-up: SFML draws " + steadyPercent + " of SDL's frame rate (95% confidence " +
                                         steadyInterval + ")"))
            << report;
        EXPECT_TRUE(Contains(report, "    start-up: SDL " + FormatMilliseconds(summary["sdl"]["startup_ms"]) + ", SFML " +
                                         FormatMilliseconds(summary["sfml"]["startup_ms"]) + " (median per trial)\n"))
            << report;
        EXPECT_EQ(summary["verdict"], VerdictKey(analysis.measurement.tests[t].comparisons.front()));
        // The summary's own ratio repeats that of the first comparison; with two sides it is the
        // one comparison there is.
        EXPECT_EQ(summary["comparisons"][0]["ratio"], ratio);
        markdownRow += " | " + percent + " (" + interval + ") | " + verdict + " | " + steadyPercent + " (" +
                       steadyInterval + ") |";
        // The line end in the search text makes sure that no further column follows.
        EXPECT_TRUE(Contains(markdown, markdownRow + "\n")) << markdownRow << "\n" << markdown;

        // The CSV goes through the runs of a test and, within a run, through the sides, so both
        // loops must nest in this order for csvRow to keep step.
        for (const nlohmann::json& run : test["runs"])
            for (const char* side : {"sdl", "sfml"}) {
                ASSERT_LT(csvRow, csv.size());
                // Splitting at bare commas works because no name in this measurement needs quotes.
                // The names from outside are read with CsvRecords instead.
                const std::vector<std::string> fields = SplitLines(csv[csvRow++], ",");
                ASSERT_EQ(fields.size(), 14u) << csv[csvRow - 1];
                EXPECT_EQ(fields[0], test["name"]);
                EXPECT_EQ(std::stoi(fields[1]), run["run"]);
                EXPECT_EQ(fields[3], run["first"]);
                EXPECT_EQ(std::stoi(fields[4]), run[side]["frames"]);
                // The tolerances allow for the decimals the CSV keeps. For milliseconds 5e-4 is
                // half of a thousandth, the most that rounding to three decimals can move a value.
                EXPECT_NEAR(std::stod(fields[5]), run[side]["seconds"].get<double>(), 1e-6);
                const char* statistics[] = {"median", "p90", "p99", "max", "first"};
                for (size_t k = 0; k < 5; ++k)
                    EXPECT_NEAR(std::stod(fields[6 + k]), run[side]["frame_ms"][statistics[k]].get<double>(), 5e-4)
                        << statistics[k];
                EXPECT_EQ(std::stoi(fields[11]), run[side]["startup"]["frames"]);
                EXPECT_NEAR(std::stod(fields[12]), run[side]["startup"]["ms"].get<double>(), 5e-4);
                EXPECT_NEAR(std::stod(fields[13]), run[side]["steady_fps"].get<double>(), 1e-6);
            }
    }
    // The rows read are all there are: a row too many at the end would pass the loop unseen.
    EXPECT_EQ(csvRow, csv.size());
}

// The page, of the same measurement: each side's rate with its own
// interval, and a warning that holds markup shown as the text it is.
TEST(Renderers, ThePageShowsEachRatesIntervalAndItsWarningsAsText)
{
    Measurement measurement;
    measurement.sides = DefaultSides();
    measurement.tests.push_back({TestOf(kSprites), {RunOf(1, 120, 80), RunOf(2, 131, 75), RunOf(3, 110, 90)}});
    const Analysis analysis = Analyse(measurement, nullptr);
    MeasurementSettings settings = MeasurementSettingsOf(Options());
    settings.runs = 3;
    settings.tests = {TestOf(kSprites)};
    const Environment environment;
    const std::vector<std::string> warnings = {"note: SFML wrote on the error stream in 1 trial: <b>x</b> & y"};
    const Results results{settings, environment, warnings, analysis, "2026-12-16T00:00:00Z", "", {}};
    const std::string page = HtmlExport(results);
    // The list item is searched for whole, so the tags of the warning must appear escaped and its
    // ampersand too.
    EXPECT_TRUE(Contains(page, "<li class=\"warning\">note: SFML wrote on the error stream in 1 trial: "
                               "&lt;b&gt;x&lt;/b&gt; &amp; y</li>"));
    const nlohmann::json json = nlohmann::json::parse(JsonExport(results));
    for (const char* side : {"sdl", "sfml"}) {
        const nlohmann::json& rate = json["tests"][0]["summary"][side]["rate"];
        const auto tenths = [](double value) {
            std::ostringstream text;
            text << std::fixed << std::setprecision(1) << value;
            return text.str();
        };
        const std::string cell = tenths(rate["fps"]) + " fps (" + tenths(rate["interval"]["low"]) + " to " +
                                 tenths(rate["interval"]["high"]) + ")";
        // The interval must be more than 1% wide. Otherwise low and high could print alike, and
        // the search below would not show which of them stands where.
        EXPECT_LT(rate["interval"]["low"].get<double>() * 1.01, rate["interval"]["high"].get<double>()) << side;
        // The end of the tag before and the closing tag after it make this the whole content of a
        // cell.
        EXPECT_TRUE(Contains(page, ">" + cell + "</td>")) << side << ": " << cell;
    }
}

// Measured to a goal: the report, the JSON and the Markdown show each
// test's precision and state, and the stop, alike.
// Nine runs and more are grouped into blocks: the verbose report and the
// JSON show the same variation at both levels, and the machine's speed, and
// the report without --verbose none.
TEST(Renderers, TheVariationOverBlocksShowsInTheVerboseReportAndTheJson)
{
    Measurement measurement;
    measurement.sides = DefaultSides();
    TestRuns runs{TestOf(kSprites), {}};
    // Blocks of 12 runs; the contender's rate steps up half-way, with a
    // frame's jitter from run to run.
    // The first CPU's blit probe slows at the same point.
    for (int run = 1; run <= 36; ++run) {
        // The contender shows 61 and 60 frames by turns in runs 1 to 18 and 76 and 75 after that.
        // With 12 runs to a block the step falls in the middle of the second block, so the three
        // blocks have a low, a mixed and a high mean, far apart beside the jitter of one frame.
        runs.runs.push_back(RunOf(run, 100, (run <= 18 ? 60 : 75) + run % 2));
        // The number of the CPU comes first and its blit time last. CPU 0 has 0.46 ms in one half
        // of the trials and 0.64 ms in the other, so its median is the mean of the two, 0.55 ms;
        // CPU 1 stays at 0.61 ms. Both figures are looked for below.
        for (TrialResult& trial : runs.runs.back().trials)
            trial.machine.probes = {{0, 0.35, run <= 18 ? 0.46 : 0.64}, {1, 0.35, 0.61}};
    }
    measurement.tests.push_back(runs);
    const Analysis analysis = Analyse(measurement, nullptr);
    const VarianceComponents c = *analysis.measurement.tests[0].comparisons[0].ratio.components;
    MeasurementSettings settings = MeasurementSettingsOf(Options());
    settings.runs = 36;
    settings.tests = {TestOf(kSprites)};
    // Checked before verbose is set, on the same analysis, so that the setting is shown to be what
    // brings the two lines in.
    EXPECT_FALSE(Contains(RenderAll(analysis, settings).report, "variation"));
    EXPECT_FALSE(Contains(RenderAll(analysis, settings).report, "machine speed"));
    settings.verbose = true;
    const auto [report, json, csv, markdown] = RenderAll(analysis, settings);
    const nlohmann::json& variation = json["tests"][0]["summary"]["ratio"]["variation"];
    // 36 runs in blocks of 12.
    EXPECT_EQ(variation["blocks"], 3);
    EXPECT_EQ(variation["runs_per_block"], 12);
    // Compared to the last digits of a double: the JSON carries these values unrounded, while the
    // report below gives them as formatted text.
    EXPECT_DOUBLE_EQ(variation["run_to_run_log_sd"].get<double>(), c.runToRun);
    EXPECT_DOUBLE_EQ(variation["block_to_block_log_sd"].get<double>(), c.blockToBlock);
    EXPECT_DOUBLE_EQ(variation["p_value"].get<double>(), c.pValue);
    EXPECT_TRUE(Contains(report, "    variation of SFML/SDL: " + SpreadText(c.runToRun) + " run to run, " +
                                     SpreadText(c.blockToBlock) + " block to block (36 runs in 3 blocks; between blocks " +
                                     FormatRatio(c.varianceRatio) + " times the runs' variance, p " +
                                     FormatProbability(c.pValue) + ")\n"))
        << report;
    EXPECT_TRUE(Contains(report, "    machine speed: CPU 0 blended a window in 0.55 ms, CPU 1 in 0.61 ms (medians over "
                                 "the trials)\n"))
        << report;
    // The CPU's numbers are the keys, and JSON keys are strings.
    EXPECT_EQ(json["tests"][0]["summary"]["blit_probe_ms"], nlohmann::json::parse(R"({"0": 0.55, "1": 0.61})"));
    // Confirms that the data made above does drift. Without this the comparisons would hold for
    // any values the two levels had.
    EXPECT_GT(c.blockToBlock, c.runToRun) << "the contender's rate stepped up half-way";
    EXPECT_LT(c.pValue, 0.01);
}

// An interval from the measurement's own blocks says where they scatter
// pooled over the tests only where more than one test pooled them: one
// test alone has its own blocks, and the report and the JSON say so.
TEST(Renderers, AnIntervalFromOneTestsOwnBlocksIsNotCalledPooled)
{
    // The same runs are used for each test, so the number of tests is the one difference between
    // the two cases. It changes the report's sentence, the basis named in the JSON and whether
    // pooled_tests is there.
    const struct {
        std::vector<Workload> tests;
        std::string source;
        std::string basis;
        std::optional<int> pooledTests;
    } cases[] = {
        {{kSprites}, "    interval from this measurement's blocks of 12 runs\n", "blocks", std::nullopt},
        {{kSprites, kAlphaSprites},
         "    interval from this measurement's blocks of 12 runs, how far they scatter pooled over 2 tests\n",
         "pooled-blocks", 2},
    };
    for (const auto& c : cases) {
        Measurement measurement;
        measurement.sides = DefaultSides();
        MeasurementSettings settings = MeasurementSettingsOf(Options());
        settings.runs = 36;
        for (const Workload workload : c.tests) {
            // The contender's rate steps up half-way: its blocks scatter
            // further than its runs.
            TestRuns runs{TestOf(workload), {}};
            for (int run = 1; run <= 36; ++run)
                runs.runs.push_back(RunOf(run, 100, (run <= 18 ? 60 : 75) + run % 2));
            measurement.tests.push_back(runs);
            settings.tests.push_back(TestOf(workload));
        }
        const Analysis analysis = Analyse(measurement, nullptr);
        const auto [report, json, csv, markdown] = RenderAll(analysis, settings);
        EXPECT_TRUE(Contains(report, c.source)) << report;
        // The space after the 1 keeps a count such as 12 from matching.
        EXPECT_FALSE(Contains(report, "pooled over 1 ")) << report;
        for (const nlohmann::json& test : json["tests"]) {
            const nlohmann::json& interval = test["summary"]["ratio"]["interval"];
            EXPECT_EQ(interval["basis"], c.basis) << interval;
            // The field is left out where nothing was pooled, so a reader of the JSON must test
            // for it before using it.
            if (c.pooledTests)
                EXPECT_EQ(interval["pooled_tests"], *c.pooledTests) << interval;
            else
                EXPECT_FALSE(interval.contains("pooled_tests")) << interval;
        }
    }
}

// Three sides whose trials are built so that each figure can only come from
// the right source: SFML shows as many frames as SDL but over twice the
// time, its first frame a whole second of start-up; SDL2 draws as SDL does.
// So the ratio of rates is 50% where the ratio of counts would be 100%, and
// after start-up it is 100% where the whole trial's rates would give 50%.
// Every output names every side.
TEST(Renderers, RatesStartUpAndEverySideOfAThreeSideMeasurement)
{
    // A hundred frames of 10 ms times the factor, the first replaced by the start-up time if one
    // is given; the trial lasts the sum of its frames. trial(0, 1) takes 1 s, a rate of 100.
    // trial(1000, 1) takes 1.99 s, a rate of about 50, though its other 99 frames are as fast.
    const auto trial = [](double startupMs, double factor) {
        TrialResult result;
        result.frames = 100;
        result.frameMs.assign(100, 10 * factor);
        result.frameMs.front() = startupMs > 0 ? startupMs : 10 * factor;
        for (const double ms : result.frameMs)
            result.seconds += ms / 1000;
        return result;
    };
    Measurement measurement;
    measurement.sides = {*LibrarySide("sdl"), *LibrarySide("sfml"), *LibrarySide("sdl2")};
    TestRuns runs{TestOf(kSprites), {}};
    // A spread of 2% about 1, so that the intervals have some width. SDL2 gets the inverse
    // factors, and the middle run leaves both contenders' typical rate where it was.
    const double factors[] = {1.0, 1.02, 0.98};
    for (int run = 1; run <= 3; ++run) {
        RunResult result;
        result.run = run;
        result.order = RunOrder(measurement.sides, run);
        const double f = factors[run - 1];
        // Trials stand by side, in the order of measurement.sides, whatever order the run was
        // drawn in.
        result.trials = {trial(0, 1.0), trial(1000, f), trial(0, 1 / f)};
        runs.runs.push_back(result);
    }
    measurement.tests.push_back(runs);
    const Analysis analysis = Analyse(measurement, nullptr);
    MeasurementSettings settings = MeasurementSettingsOf(Options());
    settings.runs = 3;
    settings.tests = {TestOf(kSprites)};
    settings.sides = measurement.sides;
    const auto [report, json, csv, markdown] = RenderAll(analysis, settings);

    EXPECT_TRUE(Contains(report, "--> SFML draws 50% of SDL's frame rate (95% confidence ")) << report;
    EXPECT_TRUE(Contains(report, "    after start-up: SFML draws 100% of SDL's frame rate (95% confidence ")) << report;
    EXPECT_TRUE(Contains(report, "--> SDL2 draws 100% of SDL's frame rate (95% confidence ")) << report;
    // The start-up of SFML is its whole first frame. The other two have a first frame like the
    // rest, which counts as no start-up.
    EXPECT_TRUE(Contains(report, "    start-up: SDL 0.000 ms, SFML 1000 ms, SDL2 0.000 ms (median per trial)\n")) << report;

    const nlohmann::json& comparisons = json["tests"][0]["summary"]["comparisons"];
    ASSERT_EQ(comparisons.size(), 2u);
    for (size_t c = 0; c < 2; ++c) {
        // The comparisons leave out the baseline, so three sides give two of them: SFML's at 0 and
        // SDL2's at 1, both against SDL.
        const RatioSummary& ratio = analysis.measurement.tests[0].comparisons[c].ratio;
        ASSERT_TRUE(ratio.halfWidth);
        EXPECT_DOUBLE_EQ(comparisons[c]["ratio"]["half_width"].get<double>(), *ratio.halfWidth) << "a fraction";
        // The factors move the rates by 2%, so a half width near 0.2 would mean that it was not a
        // fraction or not of these runs.
        EXPECT_LT(*ratio.halfWidth, 0.2);
    }
    EXPECT_EQ(comparisons[1]["side"], "SDL2");

    // A heading and three runs of three sides.
    ASSERT_EQ(csv.size(), 1u + 3 * 3);
    // A multiset ignores the order of the rows but keeps how often a side comes, which must be
    // three times for each.
    std::multiset<std::string> sidesOfRows;
    for (size_t row = 1; row < csv.size(); ++row) {
        std::istringstream fields(csv[row]);
        std::string test, run, side;
        std::getline(fields, test, ',');
        std::getline(fields, run, ',');
        std::getline(fields, side, ',');
        sidesOfRows.insert(side);
    }
    EXPECT_EQ(sidesOfRows, std::multiset<std::string>({"SDL", "SDL", "SDL", "SFML", "SFML", "SFML", "SDL2", "SDL2", "SDL2"}));
    const std::string header = SplitLines(markdown).front();
    for (const char* column : {"SDL frames", "SFML frames", "SDL2 frames", "SFML / SDL (95% CI)", "SDL2 / SDL (95% CI)"})
        EXPECT_TRUE(Contains(header, column)) << column << " in " << header;
}

TEST(Renderers, EveryOutputOfAMeasurementToAGoalShowsTheSamePrecision)
{
    Measurement measurement;
    measurement.sides = DefaultSides();
    measurement.tests.push_back({TestOf(kSprites), {}});
    measurement.tests.push_back({TestOf(kStaticText), {}});
    for (int run = 1; run <= 10; ++run) {
        // The first test's ratio hardly moves: 81 of 121 in run 1 and 82 of 122 in run 2, both
        // about 67%. It can meet a goal of 10%.
        measurement.tests[0].runs.push_back(RunOf(run, 120 + run % 3, 80 + run % 4));
        // SFML alternates between 1000 and 1500 frames, so the ratio jumps from about 20% in run 1
        // (1000 of 5100) to about 29% in run 2 (1500 of 5200). Ten such runs are too few for the
        // goal.
        measurement.tests[1].runs.push_back(RunOf(run, 5000 + 100 * (run % 5), 1500 - 500 * (run % 2)));
    }
    // The headline's 1 min 15 s. It is below the cap of 80 s, and the stop still counts as the
    // cap's.
    measurement.wallSeconds = 75;
    PrecisionGoal goal;
    goal.percent = 10;
    goal.maxSeconds = 80;
    const Analysis analysis = Analyse(measurement, nullptr, goal);
    MeasurementSettings settings = MeasurementSettingsOf(Options());
    settings.runs = 200;
    settings.tests = {TestOf(kSprites), TestOf(kStaticText)};
    const Renderings rendered = RenderAll(analysis, settings);
    const std::string& report = rendered.report;
    const nlohmann::json& json = rendered.json;
    const std::string& markdown = rendered.markdown;

    // Gives both figures of the goal: the 10% asked for, and the 9% at which a test stops.
    const std::string headline = "Precision goal +-10% (each test stops within +-9%): 1 of 2 tests met it in 1 min 15 s; "
                                 "the time cap of 1 min 20 s stopped the rest.\n";
    EXPECT_EQ(json["precision"]["stop_reason"], "time-cap");
    const char* states[] = {"met", "short"};
    const char* words[] = {"met", "not met: the time cap came first"};
    for (size_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        const nlohmann::json& precision = json["tests"][t]["summary"]["precision"];
        EXPECT_EQ(precision["state"], states[t]);
        // The JSON holds a percentage and HalfWidthText takes a fraction, hence the division by
        // 100.
        const std::string reached = HalfWidthText(precision["half_width_percent"].get<double>() / 100);
        // The estimate of further runs is built from the JSON if it is there, and stays empty for
        // a test that met the goal. The next check ties it to the second test, the one that fell
        // short.
        std::string forGoal;
        if (precision.contains("runs_for_goal"))
            forGoal = "; at this spread about " + std::to_string(precision["runs_for_goal"].get<int>()) +
                      " runs would meet it, " + FormatDuration(precision["seconds_for_goal"].get<double>()) + " more";
        EXPECT_EQ(t == 1, !forGoal.empty()) << "what the goal would take, where it was not met";
        EXPECT_TRUE(Contains(report, "    precision: " + reached + " (goal +-10%: " + words[t] + forGoal + ")\n"))
            << report;
        EXPECT_TRUE(Contains(markdown, " | " + reached + " (" + words[t] + ") |\n")) << markdown;
    }
    EXPECT_TRUE(Contains(markdown, "| Precision (goal +-10%) |")) << markdown;
    // The headline is the first thing in the report, before any test.
    EXPECT_EQ(report.rfind(headline, 0), 0u) << report;
    EXPECT_TRUE(Contains(markdown, "\n" + headline)) << markdown;
}

TEST(Renderers, EveryOutputOfOneSweepShowsTheSameFigures)
{
    Sweep sweep;
    sweep.sides = DefaultSides();
    SweepRuns& runs = sweep.tests.emplace_back();
    runs.test = TestOf(kAlphaSprites);
    // Frames of SDL and SFML at each point. Both pass below 60 fps between 500 and 1000 sprites
    // and below 30 fps between 1000 and 2000, so the held counts lie inside the sweep and not at
    // its ends.
    const int rates[][2] = {{200, 90}, {110, 70}, {52, 41}, {24, 22}, {9, 8}};
    // The sprites double from point to point: 250, 500, 1000, 2000, 4000. The second run differs
    // by a few frames, 203 and 89 at the first point, so a rate shown must come from both runs.
    for (int point = 0; point < 5; ++point)
        runs.points.push_back({250 << point, {RunOf(1, rates[point][0], rates[point][1]),
                                              RunOf(2, rates[point][0] + 3, rates[point][1] - 1)}});
    const Analysis analysis = Analyse(Measurement(), &sweep);
    MeasurementSettings settings = MeasurementSettingsOf(Options());
    settings.sweep = true;
    const Renderings rendered = RenderAll(analysis, settings);
    const std::vector<std::string> report = SplitLines(rendered.report);
    const nlohmann::json& json = rendered.json;
    const std::vector<std::string>& csv = rendered.csv;
    const std::string& markdown = rendered.markdown;

    const nlohmann::json& test = json["tests"][0];
    ASSERT_EQ(test["points"].size(), 5u);
    ASSERT_EQ(csv.size(), 6u);
    EXPECT_EQ(csv[0], "test,sprites,sdl_fps,sfml_fps");
    for (size_t i = 0; i < 5; ++i) {
        const nlohmann::json& point = test["points"][i];
        const std::string sprites = std::to_string(point["sprites"].get<int>());
        const double sdl = point["sdl_fps"], sfml = point["sfml_fps"];
        // Two lines, the last of them the column headings, stand above the first row. Reading with
        // >> drops the padding, so the numbers are compared and not their alignment.
        std::istringstream row(report[2 + i]);
        std::string count, sdlText, sfmlText;
        row >> count >> sdlText >> sfmlText;
        EXPECT_EQ(count, sprites);
        // The report and the Markdown round the rates to one decimal. The CSV keeps more, which is
        // why its fields are compared as numbers with a small tolerance.
        EXPECT_EQ(sdlText, Rounded(sdl, 1));
        EXPECT_EQ(sfmlText, Rounded(sfml, 1));
        const std::vector<std::string> fields = SplitLines(csv[1 + i], ",");
        EXPECT_EQ(fields[1], sprites);
        EXPECT_NEAR(std::stod(fields[2]), sdl, 1e-6);
        EXPECT_NEAR(std::stod(fields[3]), sfml, 1e-6);
        EXPECT_TRUE(Contains(markdown, "| alpha-sprites | " + sprites + " | " + Rounded(sdl, 1) + " | " +
                                           Rounded(sfml, 1) + " |\n"))
            << markdown;
    }
    for (const char* side : {"sdl", "sfml"}) {
        const nlohmann::json& figures = test["summary"][side];
        const std::string name = side == std::string("sdl") ? "SDL" : "SFML";
        // HeldCountText takes the JSON value as it is and words it, so the report and the Markdown
        // are held to the same words for a count.
        const std::string at60 = HeldCountText(figures["sprites_at_60_fps"]);
        const std::string at30 = HeldCountText(figures["sprites_at_30_fps"]);
        EXPECT_TRUE(Contains(rendered.report, "held at 60 fps: " + at60 + "; at 30 fps: " + at30)) << side;
        EXPECT_TRUE(Contains(markdown, "| alpha-sprites | " + name + " | " + at60 + " | " + at30 + " |")) << side;
        EXPECT_TRUE(Contains(rendered.report, " slope of log fps against log sprites: " +
                                                     Rounded(figures["slope"].get<double>(), 2)))
            << side;
    }
}

// A build's name is longer than a column: each column widens to its
// heading, and each rate ends where its heading does.
TEST(Renderers, ASweepsColumnsHoldTheirSidesNames)
{
    Side build = BuildSide(*LibrarySide("sdl"), "/sweep/columns/sdl12-compat");
    // Name and key are set by hand, so the width under test does not depend on what could be
    // learnt from the folder.
    build.name = "SDL 1.2.60 (sdl12-compat)";
    build.key = "sdl@1.2.60-0badc0de";
    Sweep sweep;
    sweep.sides = {*LibrarySide("sdl"), build, *LibrarySide("sfml")};
    SweepRuns& runs = sweep.tests.emplace_back();
    runs.test = TestOf(kSprites);
    for (int point = 0; point < 2; ++point) {
        RunResult run = RunOf(1, 1000 >> point, 900 >> point);
        // RunOf gives trials for two sides and this sweep has three. A copy of SDL's trial goes in
        // at place 1 for the build, which moves SFML's to place 2, where its side is listed.
        run.trials.insert(run.trials.begin() + 1, run.trials.front());
        run.order = sweep.sides;
        runs.points.push_back({250 << point, {run}});
    }
    MeasurementSettings settings = MeasurementSettingsOf(Options());
    settings.sweep = true;
    const std::vector<std::string> report = SplitLines(RenderAll(Analyse(Measurement(), &sweep), settings).report);
    ASSERT_GE(report.size(), 4u);
    const std::string& heading = report[1];
    std::vector<size_t> ends;
    for (const char* name : {"SDL fps", "SDL 1.2.60 (sdl12-compat) fps", "SFML fps"}) {
        // The space in front makes the name start a word of the heading. What is kept is the
        // position just after "fps", where the column ends.
        const size_t at = heading.find(std::string(" ") + name);
        ASSERT_NE(at, std::string::npos) << name << "\n" << heading;
        ends.push_back(at + 1 + std::string(name).size());
    }
    for (const std::string& row : {report[2], report[3]}) {
        // Rates of different lengths, such as 1000.0 and 500.0, must still give rows as long as
        // the heading.
        ASSERT_EQ(row.size(), heading.size()) << row;
        // The last character of the column is part of a number and the next one is a space or the
        // end of the row. A rate pushed one place either way breaks one of the two conditions.
        for (const size_t end : ends)
            EXPECT_TRUE(row[end - 1] != ' ' && (end == row.size() || row[end] == ' ')) << end << "\n" << heading << "\n" << row;
    }
}

// A count of SDL, SFML and a build of SDL: the JSON's build against build
// names the build and the side of its library it was compared with, the
// first SDL, with the change between them.
TEST(Exports, ACountsJsonNamesWhatEachBuildWasComparedWith)
{
    const Side sdl = *LibrarySide("sdl");
    Count count;
    count.sides = {sdl, *LibrarySide("sfml"), {sdl.library, "/x", "SDL 1.2.68 (sdl12-compat)", "sdl@1.2.68-x"}};
    count.framesAsked = 2;
    // Two frames with all instructions in one library, so the figures per frame are half of the
    // number given: 2000, 1500 and 500.
    const auto side = [](unsigned long long instructions) {
        return SideCount{2, instructions, "", {instructions, {{"libSDL-1.2", "/x/libSDL-1.2.so.0", false, instructions}}, {}, 0, {}}};
    };
    count.tests.push_back({TestOf(kRotatingSprites), {side(4000), side(3000), side(1000)}});
    const std::vector<CountedTestFigures> figures = CountFigures(count);
    const nlohmann::json json =
        nlohmann::json::parse(CountJson(count, figures, 2000, Environment(), "2026-12-16T00:00:00Z", "id"));
    const nlohmann::json& builds = json["tests"][0]["builds"];
    // SFML is a library's own side and not a build, so it gets no entry here although it was
    // counted too.
    ASSERT_EQ(builds.size(), 1u) << builds;
    EXPECT_EQ(builds[0]["side"], "sdl@1.2.68-x");
    EXPECT_EQ(builds[0]["against"], "sdl");
    // 4000 instructions over 2 frames are the before, and the build's 1000 over 2 the after. The
    // 1500 of SFML appears in neither: the build is held against SDL.
    EXPECT_EQ(builds[0]["before_instructions_per_frame"], 2000.0);
    EXPECT_EQ(builds[0]["after_instructions_per_frame"], 500.0);
}

// Builds whose folders are named in other scripts than ASCII: a name's
// bytes are not the columns it takes on a terminal ("é" is two bytes in
// one column, a combining accent two in none, "漢" three in two, a byte
// that is not UTF-8 one in one). Each report lines up what follows the
// names by the columns, given here by hand: the measurement's, the
// count's, a count's change lines and the sweep's.
TEST(Renderers, NamesLineUpByTheColumnsTheyTakeOnATerminal)
{
    // "SDL 1.2.15 (" takes 12 columns and the bracket at the end 1. "café" adds 4, with or without
    // a combining accent, and the two Chinese characters add 2 each, so all three come to 17. The
    // last name has three single bytes between the brackets, 16 in all.
    const struct {
        std::string name;
        size_t columns;
    } names[] = {
        {"SDL", 3},
        {"SDL 1.2.15 (café)", 17},
        {"SDL 1.2.15 (cafe\xcc\x81)", 17},
        {"SDL 1.2.15 (漢字)", 17},
        {"SDL 1.2.15 (\xe9t\xe9)", 16},
    };
    // The greatest of the columns above, to be changed with the table.
    const size_t widest = 17;
    std::vector<Side> sides;
    for (const auto& n : names) {
        Side side = *LibrarySide("sdl");
        // The first side stays SDL itself and the others become builds of it. Folder and key carry
        // the place in the list, so no two sides are the same.
        if (!sides.empty())
            side = {side.library, "/builds/" + std::to_string(sides.size()), n.name, "sdl@1.2.15-0000000" + std::to_string(sides.size())};
        side.name = n.name;
        sides.push_back(side);
    }
    // Pads by columns and not by size(): "café" is longer in bytes than on the terminal, and
    // padding by bytes would leave its line one space short.
    const auto padded = [&](size_t s) { return names[s].name + std::string(widest - names[s].columns, ' '); };
    const auto lineStartingWith = [](const std::string& text, const std::string& start) {
        for (const std::string& line : SplitLines(text))
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    };
    // RunOf makes a trial for each of two sides, so it is called once for each side here and its
    // first trial kept. The counts go up by one from side to side, 100 to 104.
    const auto run = [&sides](int number) {
        RunResult result;
        result.run = number;
        result.order = RunOrder(sides, number);
        for (size_t s = 0; s < sides.size(); ++s)
            result.trials.push_back(RunOf(number, 100 + static_cast<int>(s), 90).trials.front());
        return result;
    };
    Measurement measurement;
    measurement.sides = sides;
    measurement.tests.push_back({TestOf(kSprites), {run(1), run(2)}});
    MeasurementSettings settings = MeasurementSettingsOf(Options());
    settings.runs = 2;
    settings.tests = {TestOf(kSprites)};
    std::ostringstream measured;
    WriteMeasurementReport(measured, Analyse(measurement, nullptr).measurement, settings);

    Count count;
    count.sides = sides;
    count.framesAsked = 2;
    TestCount& counted = count.tests.emplace_back();
    counted.test = TestOf(kSprites);
    // 4000 instructions in 2 frames are the "2.0000 thousand instructions per frame" looked for
    // below, all of them in one library, its 100%.
    for (size_t s = 0; s < sides.size(); ++s)
        counted.sides.push_back({2, 4000, "", {4000, {{"libSDL-1.2", "/usr/lib/libSDL-1.2.so.0", false, 4000}}, {}, 0, {}}});
    std::ostringstream countReport;
    WriteCountReport(countReport, count, CountFigures(count), false);
    std::vector<CountChange> changes;
    for (const auto& n : names)
        changes.push_back(CountChangeBetween(n.name, 1000, 1100, 0.5));
    const std::vector<std::string> changeLines = CountChangeLines(changes, 0.5);

    Sweep sweep;
    sweep.sides = sides;
    sweep.tests.push_back({TestOf(kSprites), {{250, {run(1)}}, {500, {run(2)}}}});
    std::ostringstream swept;
    WriteSweepReport(swept, *Analyse(Measurement(), &sweep).sweep);
    const std::vector<std::string> sweepLines = SplitLines(swept.str());
    ASSERT_GE(sweepLines.size(), 4u);
    // A column is 12 wide, or the name's columns and 6 if that is more; the name and " fps" fill
    // the name's columns and 4. "SDL" therefore gets 12 - 3 - 4 = 5 spaces in front, and a name of
    // 17 columns gets 23 - 17 - 4 = 2.
    std::string headings = "  sprites";
    for (const auto& n : names)
        headings += std::string(std::max<size_t>(12, n.columns + 6) - n.columns - 4, ' ') + n.name + " fps";

    for (size_t s = 0; s < sides.size(); ++s) {
        SCOPED_TRACE(names[s].name);
        EXPECT_TRUE(lineStartingWith(measured.str(), padded(s) + " displayed ")) << measured.str();
        EXPECT_TRUE(lineStartingWith(countReport.str(), padded(s) + " does 2.0000 thousand instructions per frame"))
            << countReport.str();
        // Unlike the reports, the change lines come as a list in the order of the changes, so the
        // line is taken by its place.
        EXPECT_EQ(changeLines[s].rfind("      " + padded(s) + " 1.0000 thousand -> 1.1000 thousand", 0), 0u)
            << changeLines[s];
        EXPECT_TRUE(lineStartingWith(swept.str(), padded(s) + " slope of log fps against log sprites: ")) << swept.str();
    }
    // The second line of a side's count is indented by the widest name and one space, which puts
    // it under the text that follows the names.
    EXPECT_TRUE(Contains(countReport.str(), " thousand instructions per frame (2 frames counted)\n" +
                                                std::string(widest + 1, ' ') + "in libSDL-1.2 100%\n"))
        << countReport.str();
    EXPECT_EQ(sweepLines[1], headings);
    for (const std::string& row : {sweepLines[2], sweepLines[3]}) {
        // Each rate ends where its heading does, the last the row.
        size_t end = 9;
        // The first column, "  sprites", ends at 9. The sum then gives 21 for SDL, 44, 67 and 90
        // for the three names of 17 columns and 112 for the last. The rows hold plain digits, so
        // bytes and columns are the same in them.
        for (const auto& n : names) {
            end += std::max<size_t>(12, n.columns + 6);
            ASSERT_LE(end, row.size()) << headings << "\n" << row;
            EXPECT_TRUE(row[end - 1] != ' ' && (end == row.size() || row[end] == ' ')) << end << "\n" << row;
        }
        EXPECT_EQ(end, row.size()) << headings << "\n" << row;
    }
}

// Without a history, whose report begins with how many more measurements
// its spread needs.
const std::vector<std::string> kShortRun = {"--runs", "2", "--seconds", "0.3", "--tests", "static-text,sprites",
                                            "--no-wait", "--no-save"};

TEST(Exports, JsonCsvAndMarkdownHoldEveryRunOfTheReport)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    ProgramCall call;
    call.arguments = kShortRun;
    for (const char* extra : {"--json", "out.json", "--csv", "out.csv", "--markdown", "out.md"})
        call.arguments.push_back(extra);
    // The program gets no input at all, which --no-wait in kShortRun allows.
    call.input = Input::Closed;
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;

    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("out.json"));
    EXPECT_EQ(json["program"]["name"], "sdl-sfml-bench");
    EXPECT_EQ(json["settings"]["runs"], 2);
    EXPECT_EQ(json["settings"]["seconds"], 0.3);
    // The tests were asked for as static-text and then sprites. They are listed, and run, in the
    // order of the program's own sequence.
    EXPECT_EQ(json["settings"]["tests"], nlohmann::json({"sprites", "static-text"}));
    EXPECT_EQ(json["settings"]["sprites"], 2000);
    EXPECT_EQ(json["interrupted"], false);
    EXPECT_TRUE(std::regex_match(json["started"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    EXPECT_TRUE(json["environment"]["gl_renderer"].is_string());
    EXPECT_TRUE(json["environment"]["logical_cores"].is_number());
    EXPECT_TRUE(json["environment"]["warnings"].is_array());
    ASSERT_EQ(json["tests"].size(), 2u);
    const std::vector<std::string> report = SplitLines(run.output);
    for (size_t t = 0; t < 2; ++t) {
        const nlohmann::json& test = json["tests"][t];
        EXPECT_EQ(test["name"], t == 0 ? "sprites" : "static-text");
        // A test takes eight lines of the report, so its heading is at 8 * t and its comparison
        // three lines further on.
        EXPECT_EQ(test["heading"], report[8 * t]);
        ASSERT_EQ(test["runs"].size(), 2u);
        std::vector<int> sdlFrames;
        for (size_t r = 0; r < 2; ++r) {
            const nlohmann::json& runJson = test["runs"][r];
            EXPECT_EQ(runJson["run"], r + 1);
            // The sides take turns: SDL begins run 1 and SFML run 2.
            EXPECT_EQ(runJson["first"], r == 0 ? "SDL" : "SFML");
            for (const char* side : {"sdl", "sfml"}) {
                const int frames = runJson[side]["frames"];
                // One frame time for each frame counted, so the statistics can be worked out again
                // from the JSON.
                EXPECT_EQ(runJson[side]["frame_times_ms"].size(), static_cast<size_t>(frames));
                for (const char* statistic : {"median", "p90", "p99", "max", "first"})
                    EXPECT_GT(runJson[side]["frame_ms"][statistic], 0.0) << statistic;
                // A little less than the 0.3 s asked for, so that a trial ending just short of it
                // still passes.
                EXPECT_GE(runJson[side]["seconds"], 0.29);
                const nlohmann::json& machine = runJson[side]["machine"];
                EXPECT_GT(machine["cpu_seconds"], 0.0);
                // The X server's time may be unknown, and the field is then null instead of being
                // left out.
                EXPECT_TRUE(machine["x_server_cpu_seconds"].is_number() || machine["x_server_cpu_seconds"].is_null());
                // The three lists belong together by position: the CPU at place i of probe_cpus
                // has its two times at place i of the others. An ASSERT, as an empty list would
                // let the loops below pass without a check.
                ASSERT_FALSE(machine["compute_probe_ms"].empty());
                EXPECT_EQ(machine["blit_probe_ms"].size(), machine["compute_probe_ms"].size());
                EXPECT_EQ(machine["probe_cpus"].size(), machine["compute_probe_ms"].size());
                for (const char* probe : {"compute_probe_ms", "blit_probe_ms"})
                    for (const double ms : machine[probe])
                        EXPECT_GT(ms, 0.0) << probe;
            }
            const char* first = r == 0 ? "sdl" : "sfml";
            const char* second = r == 0 ? "sfml" : "sdl";
            // The order is confirmed by the clock as well as by the name in "first".
            EXPECT_LT(runJson[first]["machine"]["start_seconds"], runJson[second]["machine"]["start_seconds"]);
            sdlFrames.push_back(runJson["sdl"]["frames"]);
        }
        const nlohmann::json& summary = test["summary"];
        EXPECT_EQ(summary["sdl"]["min_frames"], std::min(sdlFrames[0], sdlFrames[1]));
        // The machine's speed in the test: each CPU's median over its four
        // trials, by the CPU's number.
        const nlohmann::json& cpus = test["runs"][0]["sdl"]["machine"]["probe_cpus"];
        ASSERT_EQ(summary["blit_probe_ms"].size(), cpus.size());
        // The summary is keyed by the CPU's number and the trials by position, so the number is
        // looked up in probe_cpus. The test relies on the probes having the same CPUs in all four
        // trials.
        for (size_t position = 0; position < cpus.size(); ++position) {
            std::vector<double> probes;
            for (const nlohmann::json& runJson : test["runs"])
                for (const char* side : {"sdl", "sfml"})
                    probes.push_back(runJson[side]["machine"]["blit_probe_ms"][position]);
            std::sort(probes.begin(), probes.end());
            const std::string cpu = std::to_string(cpus[position].get<int>());
            // The median of four sorted values is the mean of the second and third. The tolerance
            // leaves room for the rounding of the values in the JSON.
            EXPECT_NEAR(summary["blit_probe_ms"][cpu].get<double>(), (probes[1] + probes[2]) / 2, 0.0015) << cpu;
        }
        // The report's comparison line carries the same percentage.
        const std::string percent = std::to_string(summary["ratio"]["percent"].get<long long>());
        EXPECT_EQ(report[8 * t + 3].rfind("--> SFML draws " + percent + "% of SDL's frame rate", 0), 0u)
            << report[8 * t + 3];
        EXPECT_TRUE(summary["ratio"]["interval"]["low"].is_number());
        EXPECT_TRUE(summary["verdict"].is_string());
    }

    const std::vector<std::string> csv = SplitLines(ReadWholeFile("out.csv"), "\r\n");
    // A heading, then two tests of two runs of two sides: nine lines.
    ASSERT_EQ(csv.size(), 1u + 2 * 2 * 2);
    EXPECT_EQ(csv[0], "test,run,side,first,frames,seconds,median_ms,p90_ms,p99_ms,max_ms,first_frame_ms,"
                      "startup_frames,startup_ms,steady_fps");
    const int sdlFrames = json["tests"][0]["runs"][1]["sdl"]["frames"];
    // Rows 1 and 2 are run 1 of sprites, so row 3 is SDL's in run 2. SFML went first in that run,
    // and the row still comes first, as rows keep the order of the sides.
    EXPECT_EQ(csv[3].rfind("sprites,2,SDL,SFML," + std::to_string(sdlFrames) + ",", 0), 0u) << csv[3];
    // Fourteen fields, thirteen commas, in the heading as in the rows.
    for (const std::string& row : csv)
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), 13) << row;

    const std::vector<std::string> markdown = SplitLines(ReadWholeFile("out.md"));
    // The heading, the line under it and a row for each of the two tests. Eight bars enclose seven
    // columns.
    ASSERT_EQ(markdown.size(), 4u);
    EXPECT_EQ(markdown[2].rfind("| sprites | 2 | ", 0), 0u) << markdown[2];
    EXPECT_EQ(markdown[3].rfind("| static-text | 2 | ", 0), 0u) << markdown[3];
    for (const std::string& row : markdown)
        EXPECT_EQ(std::count(row.begin(), row.end(), '|'), 8) << row;
}

TEST(Exports, ADashWritesToStandardOutputInPlaceOfTheReport)
{
    ProgramCall call;
    call.arguments = {"--runs", "2", "--seconds", "0.2", "--tests", "static-text", "--json", "-"};
    call.input = Input::Closed;
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;
    // The whole output is parsed, so a single line of the report before or after the JSON would
    // make this throw.
    const nlohmann::json json = nlohmann::json::parse(run.output);
    EXPECT_EQ(json["tests"][0]["runs"].size(), 2u);
}

// A path that cannot be used stops the program before any test, and leaves
// nothing behind.
TEST(Exports, ABadPathFailsAtOnce)
{
    // In turn: a directory that does not exist, a path that is a directory, one file under two
    // spellings, standard output asked for twice, a file the system does not let be written, and
    // the first and fourth again for the page. The two spellings call for comparing the files and
    // not the text of the paths.
    const std::vector<std::vector<std::string>> cases = {
        {"--json", "no/such/directory/out.json"},
        {"--csv", "."},
        {"--json", "same.json", "--csv", "./same.json"},
        {"--json", "-", "--markdown", "-"},
        {"--markdown", "/proc/version"},
        {"--html", "no/such/directory/page.html"},
        {"--html", "-", "--json", "-"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments[1]);
        // An empty directory of its own for each case, so that whatever a refused path leaves
        // behind is seen.
        ScopedWorkDir dir({});
        ProgramCall call;
        call.arguments = arguments;
        call.arguments.push_back("--no-wait");
        call.timeLimitSeconds = 30;
        // Counted before and after, since the display may have windows of other programs.
        const int windowsBefore = CountViewableWindows();
        const ProgramRun run = RunProgram(call);
        // Status 2 is a refusal before anything is measured. A file that fails at the end of a
        // measurement gives 1.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "");
        // One line, which begins with the program's name and the option at fault.
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_EQ(run.errors.rfind("sdl-sfml-bench: --", 0), 0u) << run.errors;
        EXPECT_TRUE(FilesIn(".").empty());
        EXPECT_EQ(CountViewableWindows(), windowsBefore);
    }
}

// A path that is a link writes the file the link leads to, keeping its
// modes, and leaves the link a link; one that names a FIFO (or a device:
// as root, a rename would have put a file in /dev/full's place) is refused
// before anything is measured, and left as it was.
TEST(Exports, ALinkIsWrittenThroughAndAFifoIsRefused)
{
    ScopedWorkDir dir({});
    fs::create_directory("real");
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the program starts.
    std::ofstream("real/out.json") << "old\n";
    // Narrower than the modes a new file usually gets, so a file that was replaced without care
    // for its modes would show.
    fs::permissions("real/out.json", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    fs::create_symlink("real/out.json", "link.json");
    // A link to a name that does not exist yet: the program has to make the file the link leads
    // to, and not one in the link's place.
    fs::create_symlink("made.json", "dangling.json");
    // Opening a FIFO for writing waits until someone reads it, and nobody does here. A program
    // that tried would hang until the time limit ends it.
    ASSERT_EQ(mkfifo("fifo.json", 0644), 0);
    const auto measure = [](const std::string& path) {
        ProgramCall call;
        call.arguments = {"--tests", "static-text", "--seconds", "0.1", "--no-wait", "--json", path};
        call.input = Input::Closed;
        call.timeLimitSeconds = 60;
        return RunProgram(call);
    };
    for (const char* link : {"link.json", "dangling.json"}) {
        const ProgramRun run = measure(link);
        EXPECT_EQ(run.status, 0) << link << "\n" << run.errors;
        EXPECT_TRUE(fs::is_symlink(link)) << link;
        // With false as its last argument parse gives back a discarded value instead of throwing,
        // so bad JSON fails this check and the loop goes on to the next link.
        EXPECT_TRUE(nlohmann::json::parse(ReadWholeFile(link), nullptr, false).is_object()) << link;
    }
    // The mask leaves the nine bits for owner, group and others, the ones set above.
    EXPECT_EQ(fs::status("real/out.json").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(fs::is_regular_file("made.json"));

    const ProgramRun fifo = measure("fifo.json");
    EXPECT_EQ(fifo.status, 2);
    EXPECT_EQ(fifo.output, "");
    EXPECT_EQ(fifo.errors, "sdl-sfml-bench: --json: cannot write fifo.json: it is not a regular file (a device, a FIFO "
                           "or a socket)\n");
    EXPECT_TRUE(fs::is_fifo("fifo.json"));
}

// The directory of the JSON file and of the page is removed while the
// program runs: the report is still whole, each failure is named, the other
// files are written, and the status is 1.
TEST(Exports, AFileThatCannotBeWrittenAtTheEndFailsAloneWithStatusOne)
{
    ScopedWorkDir dir({});
    fs::create_directory("doomed");
    ProgramCall call;
    call.arguments = {"--tests", "static-text", "--seconds", "0.3", "--no-wait", "--verbose",
                      "--json", "doomed/out.json", "--csv", "out.csv", "--markdown", "out.md",
                      "--html", "doomed/page.html"};
    call.timeLimitSeconds = 60;
    call.watch = [&](const WatchedProgram& program) {
        // The progress line of --verbose tells that a trial has been reached, so the paths were
        // already checked and accepted, and the files are not yet written. The test for the
        // directory keeps later calls from removing it again.
        if (program.errors.find("static-text, SDL:") != std::string::npos && fs::exists("doomed"))
            fs::remove_all("doomed");
    };
    const ProgramRun run = RunProgram(call);
    EXPECT_EQ(run.status, 1);
    // The report of one test is complete although two of the exports fail.
    EXPECT_EQ(SplitLines(run.output).size(), 6u) << run.output;
    EXPECT_NE(run.errors.find("--json: cannot write doomed/out.json"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("--html: cannot write doomed/page.html"), std::string::npos) << run.errors;
    // The directory is not made anew, and the two files written beside it hold no leftovers of the
    // failed ones.
    EXPECT_EQ(FilesIn("."), (std::set<std::string>{"out.csv", "out.md"}));
}

// An export whose write fails part of the way (here at a file size limit)
// leaves the file that was at its path as it was, and nothing beside it.
TEST(Exports, AWriteThatFailsHalfWayKeepsTheOldFile)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::string old = "{\"results\": \"of an earlier run\"}\n";
    // What must survive: the program has to find a finished file at the path it is about to fail
    // on.
    std::ofstream("out.json") << old;
    ProgramCall call;
    // 8 blocks of 512 bytes: far less than the JSON's frame times, more than
    // the Markdown table.
    call.program = "/bin/sh";
    // The first word after the script is $0, here the program, and the rest are its arguments.
    // exec keeps the limit and the ignored signal for it. Without the trap, passing the limit
    // would end the program by XFSZ; with it the write returns an error that the program can
    // report.
    call.arguments = {"-c", "ulimit -f 8; trap '' XFSZ; exec \"$0\" \"$@\"", BENCH_PROGRAM, "--tests", "static-text",
                      "--seconds", "0.3", "--no-wait", "--json", "out.json", "--markdown", "out.md"};
    call.timeLimitSeconds = 60;
    const ProgramRun run = RunProgram(call);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("--json: cannot write out.json"), std::string::npos) << run.errors;
    EXPECT_EQ(ReadWholeFile("out.json"), old);
    // The smaller Markdown file fits under the limit and is written, and no partly written file
    // stays beside the old one.
    EXPECT_EQ(FilesIn("."), (std::set<std::string>{"out.json", "out.md", "cheeseburger.ttf", "image1.bmp",
                                                   "image2.bmp", "image3.bmp", "image4.bmp", "image5.bmp"}));
}

TEST(Exports, AnInterruptedMeasurementWritesItsCompleteRuns)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    ProgramCall call;
    call.arguments = {"--runs", "3", "--seconds", "0.3", "--tests", "static-text", "--verbose", "--json", "out.json"};
    call.timeLimitSeconds = 60;
    // SFML goes first in run 2, so at the signal that run has no trial of SDL yet and cannot be
    // complete.
    call.watch = SignalWhenErrorsShow("run 2 of 3, static-text, SFML", SIGINT);
    const ProgramRun run = RunProgram(call);
    // 128 and the number of SIGINT, 2, as a shell reports a program ended by it.
    EXPECT_EQ(run.status, 130);
    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("out.json"));
    EXPECT_EQ(json["interrupted"], true);
    // Run 1 is kept whole and run 2 left out, so no run in the file lacks a side.
    ASSERT_EQ(json["tests"][0]["runs"].size(), 1u);
    EXPECT_EQ(json["tests"][0]["runs"][0]["run"], 1);
}

}  // namespace
