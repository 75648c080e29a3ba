/*
 * Turns a sweep's trials into rates and reads two figures off the resulting curve: its slope and
 * the count at which it crosses a given rate. Both work on logarithms, so a point that showed no
 * frame is dropped or handled before its logarithm is taken. Neither sorts: the points must arrive
 * in ascending order of count.
 */
#include "analyse/sweep_figures.h"

#include "measure/sweep.h"

#include <algorithm>
#include <cmath>

double FramesPerSecond(const TrialResult& trial)
{
    if (trial.frameMs.empty() || trial.seconds <= 0)
        return 0;
    return static_cast<double>(trial.frameMs.size()) / trial.seconds;
}

bool SweepEnds(int sprites, const std::vector<double>& rates)
{
    // With no rates at all the second condition holds too, so a sweep without sides ends at once.
    return sprites >= kSweepLastCount ||
           std::all_of(rates.begin(), rates.end(), [](double rate) { return rate < kSweepFloorRate; });
}

std::optional<double> LogLogSlope(const std::vector<RatePoint>& points)
{
    // The larger half of the counts, but never fewer than two points.
    const size_t first = points.size() < 4 ? 0 : points.size() / 2;
    // Five points give first = 2, so the last three are fitted.
    const std::vector<RatePoint> upper(points.begin() + static_cast<std::ptrdiff_t>(first), points.end());
    double n = 0, sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    for (const RatePoint& p : upper) {
        if (p.rate <= 0)
            continue;
        const double x = std::log(p.sprites), y = std::log(p.rate);
        n += 1;
        sumX += x;
        sumY += y;
        sumXX += x * x;
        sumXY += x * y;
    }
    // Zero when all the counts are equal, where no slope exists and the division below would fail.
    const double spread = n * sumXX - sumX * sumX;
    if (n < 2 || spread <= 0)
        return std::nullopt;
    return (n * sumXY - sumX * sumY) / spread;
}

CountAtRate SpritesAtRate(const std::vector<RatePoint>& points, double rate)
{
    if (points.empty() || points.front().rate < rate)
        return {CountAtRate::kBelow, points.empty() ? kSweepFirstCount : static_cast<double>(points.front().sprites)};
    for (size_t i = 1; i < points.size(); ++i) {
        if (points[i].rate >= rate)
            continue;
        // The first point held the rate and no earlier one lost it, so this one is at or above it.
        const RatePoint& held = points[i - 1];
        const RatePoint& lost = points[i];
        if (lost.rate <= 0)
            return {CountAtRate::kBetween, static_cast<double>(held.sprites)};
        // A straight line between the two points on log-log axes.
        const double along = (std::log(rate) - std::log(held.rate)) / (std::log(lost.rate) - std::log(held.rate));
        // With 100 sprites at 40 and 400 at 10, a rate of 20 lies halfway along, which gives 200
        // sprites rather than 250.
        const double logCount = std::log(held.sprites) + along * (std::log(lost.sprites) - std::log(held.sprites));
        return {CountAtRate::kBetween, std::exp(logCount)};
    }
    return {CountAtRate::kAbove, static_cast<double>(points.back().sprites)};
}
