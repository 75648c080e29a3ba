#pragma once

// The sprite-count sweep: each sprite test at 250, 500, 1000, ... sprites,
// doubling, until both sides fall below 10 frames per second or the count
// reaches 256,000. From the points: how each side's cost grows with its
// sprites, and how many sprites it holds at 60 and at 30 frames per second.

#include "options.h"
#include "schedule.h"

#include <iosfwd>
#include <optional>
#include <vector>

constexpr int kSweepFirstCount = 250;
constexpr int kSweepLastCount = 256000;
constexpr double kSweepFloorRate = 10;  // frames per second

// Frames per second of one trial: its frames over the time they took; 0
// when it showed none.
double FramesPerSecond(const TrialResult& trial);

// After the point at this count, whether the sweep ends: both sides below
// the floor, or the last count reached.
bool SweepEnds(int sprites, double sdlRate, double sfmlRate);

struct RatePoint {
    int sprites;
    double rate;  // frames per second
};

// The least-squares slope of log(rate) against log(sprites) over the upper
// half of the points (the larger counts, and the middle one when odd; all of
// them when there are fewer than four); -1
// means the cost grows in proportion to the sprites, near 0 that a fixed
// cost per frame dominates. Points with no frame are left out; nullopt with
// fewer than two.
std::optional<double> LogLogSlope(const std::vector<RatePoint>& points);

// The largest count that holds a rate, by the points in order of count:
// between the last point at or above the rate before the first below it and
// that point, interpolated on a log-log scale. When the first point is
// already below, the count is below the first; when none is, above the last.
struct CountAtRate {
    enum Kind { kBelow, kBetween, kAbove } kind;
    double sprites;  // interpolated; the first or last count for kBelow and kAbove
};
CountAtRate SpritesAtRate(const std::vector<RatePoint>& points, double rate);

struct SweepPoint {
    int sprites = 0;
    std::vector<PairResult> runs;
    double sdlRate = 0, sfmlRate = 0;  // medians over the runs
};

struct SweepResults {
    int test = 0;
    std::vector<SweepPoint> points;
};

struct Sweep {
    std::vector<SweepResults> tests;
    bool interrupted = false;
};

// The points of one side.
std::vector<RatePoint> RatePoints(const SweepResults& results, Side side);

// Runs the sweep for each selected sprite test. hooks are those of the
// schedule of each point; beforePoint(test, sprites) comes first.
Sweep RunSweep(const Options& options, const ScheduleHooks& hooks,
               const std::function<void(int test, int sprites)>& beforePoint);

// "about 1873", "below 250", "above 256000"
std::string CountAtRateText(const CountAtRate& count);

void WriteSweepReport(std::ostream& out, const Sweep& sweep);
