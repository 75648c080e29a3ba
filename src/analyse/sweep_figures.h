#pragma once

// Figures of the sprite-count sweep: frames per second of a trial, when a
// sweep ends, how each side's cost grows with its sprites, and how many
// sprites it holds at a given rate.

#include "measure/trials.h"

#include <optional>
#include <vector>

constexpr double kSweepFloorRate = 10;  // frames per second

// Frames per second of one trial: its frames over the time they took; 0
// when it showed none.
double FramesPerSecond(const TrialResult& trial);

// After the point at this count, whether the sweep ends: every side below
// the floor, or the last count reached.
bool SweepEnds(int sprites, const std::vector<double>& rates);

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
