/*
 * Checks the sweep's arithmetic on hand-made rates, then the whole program on a real sweep. Tables
 * of cases pin down when a sweep ends, the slope of rate against count, and the count held at a
 * rate, with the limits and the missing values among them. The last test runs the benchmark in a
 * scratch directory and walks its printed report line by line beside the JSON file it wrote, so
 * the order of the reads has to follow the layout of the report.
 */
#include "analyse/sweep_figures.h"
#include "report/wording.h"
#include "support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Both sides must be strictly below 10: 9.9 with 10.0 goes on, 9.9 with 9.9 ends. The last count,
// 256000 (250 doubled ten times), ends the sweep even at 100 fps.
TEST(Sweep, EndsWhenBothSidesFallBelowTenOrAtTheLastCount)
{
    const struct {
        int sprites;
        double sdl, sfml;
        bool ends;
    } cases[] = {
        {250, 500, 400, false}, {4000, 9.9, 10.0, false}, {4000, 10.0, 9.9, false},
        {4000, 9.9, 9.9, true}, {8000, 0, 0, true},       {256000, 100, 100, true},
        {128000, 11, 50, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SweepEnds(c.sprites, {c.sdl, c.sfml}), c.ends) << c.sprites << " " << c.sdl << " " << c.sfml;
}

// Six points leave the last three: from 2000 to 8000 sprites the rate falls from 500 to 125, a
// quarter for four times the count, hence -1. Half the rate for four times the count is -0.5. A
// rate of 0 has no logarithm, so too few usable points mean no slope.
TEST(Sweep, SlopeOverTheUpperHalfOfThePoints)
{
    const struct {
        const char* name;
        std::vector<RatePoint> points;
        std::optional<double> slope;
    } cases[] = {
        // A fixed cost at first, then cost in proportion to the sprites:
        // only the larger counts set the slope.
        {"proportional above a floor", {{250, 1000}, {500, 1000}, {1000, 1000}, {2000, 500}, {4000, 250}, {8000, 125}}, -1.0},
        {"fixed cost", {{250, 60}, {500, 60}, {1000, 60}, {2000, 60}}, 0.0},
        {"odd count takes the middle too", {{250, 999}, {500, 999}, {1000, 400}, {2000, 200}, {4000, 100}}, -1.0},
        {"fewer than four: all of them", {{250, 400}, {500, 200}, {1000, 100}}, -1.0},
        {"square root", {{1000, 100}, {4000, 50}}, -0.5},
        {"one point", {{250, 100}}, std::nullopt},
        {"no frame at the larger counts", {{250, 100}, {500, 50}, {1000, 0}, {2000, 0}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> slope = LogLogSlope(c.points);
        // Fatal, so that neither optional is read below when just one of them holds a value.
        ASSERT_EQ(slope.has_value(), c.slope.has_value()) << c.name;
        if (slope) {
            EXPECT_NEAR(*slope, *c.slope, 1e-9) << c.name;
        }
    }
}

TEST(Sweep, SpritesAtARateInterpolateOnLogLogAxes)
{
    using Kind = CountAtRate::Kind;
    // Where 60 fps is never crossed, the expected count is the smallest or largest one measured,
    // as a bound. The noisy case works out at about 461 sprites, between 250 and 500, despite the
    // 70 fps at 1000. A point at 0 fps cannot be interpolated to, so the count before it stands.
    const struct {
        const char* name;
        std::vector<RatePoint> points;
        Kind kind;
        double sprites;
    } cases[] = {
        // 120 fps at 1000 and 30 at 4000: 60 is halfway on log axes, at 2000.
        {"between two points", {{250, 480}, {500, 240}, {1000, 120}, {4000, 30}}, Kind::kBetween, 2000},
        {"exactly at a point", {{250, 120}, {500, 60}, {1000, 30}}, Kind::kBetween, 500},
        {"never reached", {{250, 59}, {500, 30}}, Kind::kBelow, 250},
        {"never left", {{250, 500}, {500, 400}, {1000, 61}}, Kind::kAbove, 1000},
        // A dip below and a rise back: the count before the rate is first lost.
        {"noise between points", {{250, 240}, {500, 50}, {1000, 70}, {2000, 30}}, Kind::kBetween,
         std::exp(std::log(250) + (std::log(60) - std::log(240)) / (std::log(50) - std::log(240)) * std::log(2))},
        {"no frame past a point", {{250, 100}, {500, 0}}, Kind::kBetween, 250},
    };
    for (const auto& c : cases) {
        const CountAtRate count = SpritesAtRate(c.points, 60);
        EXPECT_EQ(count.kind, c.kind) << c.name;
        EXPECT_NEAR(count.sprites, c.sprites, 1e-6) << c.name;
    }
    EXPECT_EQ(CountAtRateText({CountAtRate::kBelow, 250}), "below 250");
    EXPECT_EQ(CountAtRateText({CountAtRate::kAbove, 256000}), "above 256000");
    EXPECT_EQ(CountAtRateText({CountAtRate::kBetween, 1872.6}), "about 1873");
}

TEST(Sweep, FramesPerSecondAreTheFramesOverTheirTime)
{
    TrialResult trial;
    trial.frames = 3;
    trial.frameMs = {100, 100, 100};
    trial.seconds = 0.3;
    EXPECT_DOUBLE_EQ(FramesPerSecond(trial), 10);
    // A trial left at its defaults must give a plain 0; NaN from 0 / 0 would fail this comparison.
    EXPECT_DOUBLE_EQ(FramesPerSecond(TrialResult()), 0);
}

// A short sweep of the sprites test: counts double from 250 until the rule
// ends them, and the report and the JSON give the same figures.
TEST(Sweep, ProgramSweepsTheSpritesAndReportsAsItsJson)
{
    // The empty name leaves no input file out. The program inherits this working directory, so the
    // relative sweep.json is written and read here.
    ScopedWorkDir dir(InputFilesWithout(""));
    ProgramCall call;
    // static-text is asked for on purpose: the note and the single entry in "tests" show that it
    // was skipped.
    call.arguments = {"--sweep", "--seconds", "0.2", "--tests", "sprites,static-text", "--no-wait", "--json", "sweep.json"};
    call.timeLimitSeconds = 120;
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("note: the sweep skips the text tests"), std::string::npos) << run.errors;

    std::ifstream file("sweep.json");
    const nlohmann::json json = nlohmann::json::parse(file);
    EXPECT_EQ(json["settings"]["sweep"], true);
    ASSERT_EQ(json["tests"].size(), 1u);
    const nlohmann::json& test = json["tests"][0];
    EXPECT_EQ(test["name"], "sprites");
    const nlohmann::json& points = test["points"];
    ASSERT_GE(points.size(), 2u);

    std::istringstream report(run.output);
    std::string line;
    std::getline(report, line);
    EXPECT_EQ(line, "1/ Test : sprites");
    // Reads past the column headings; the rows start on the next line.
    std::getline(report, line);
    static const std::regex row(R"( *(\d+) +([0-9.]+) +([0-9.]+))");
    for (size_t i = 0; i < points.size(); ++i) {
        const nlohmann::json& point = points[i];
        // 250, 500, 1000, ...: each point doubles the one before.
        EXPECT_EQ(point["sprites"], 250 << i);
        const bool last = i + 1 == points.size();
        const bool belowFloor = point["sdl_fps"] < 10.0 && point["sfml_fps"] < 10.0;
        // Holds in both directions: the sweep may not stop before the rule is met, nor go on after
        // it.
        EXPECT_EQ(last, belowFloor || point["sprites"] == 256000) << "point " << i;
        ASSERT_EQ(point["runs"].size(), 1u);
        EXPECT_EQ(point["runs"][0]["sdl"]["frame_times_ms"].size(), point["runs"][0]["sdl"]["frames"].get<size_t>());
        ASSERT_TRUE(std::getline(report, line));
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, row)) << line;
        EXPECT_EQ(std::stoi(m[1]), point["sprites"].get<int>());
        // The tolerance covers a figure rounded to one decimal, which is off by up to 0.05, with a
        // little slack.
        EXPECT_NEAR(std::stod(m[2]), point["sdl_fps"].get<double>(), 0.051);
        EXPECT_NEAR(std::stod(m[3]), point["sfml_fps"].get<double>(), 0.051);
    }
    for (const char* side : {"sdl", "sfml"}) {
        const nlohmann::json& summary = test["summary"][side];
        ASSERT_TRUE(std::getline(report, line));
        // Each side has two lines after the rows; this second one, which replaces the first, holds
        // the counts.
        ASSERT_TRUE(std::getline(report, line));
        const nlohmann::json& at60 = summary["sprites_at_60_fps"];
        const nlohmann::json& at30 = summary["sprites_at_30_fps"];
        EXPECT_NE(line.find("held at 60 fps: " + HeldCountText(at60) + "; at 30 fps: " + HeldCountText(at30)),
                  std::string::npos)
            << line;
    }
}

}  // namespace
