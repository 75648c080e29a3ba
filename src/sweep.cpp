/*
 * Measures sprite tests at doubling counts and works out from the rates how each side scales.
 * RunSweep runs a schedule per count and stores the median rate of each side, until SweepEnds says
 * stop. WriteSweepReport then takes one side's points at a time through RatePoints and derives the
 * slope and the counts held at 60 and 30 frames per second. Both derivations work on logarithms
 * and expect the points in rising order of count, as RunSweep adds them.
 */
#include "sweep.h"

#include "driver.h"
#include "statistics.h"

#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

double FramesPerSecond(const TrialResult& trial)
{
    // Covers a trial without frames and guards the division against a zero time.
    if (trial.frameMs.empty() || trial.seconds <= 0)
        return 0;
    return static_cast<double>(trial.frameMs.size()) / trial.seconds;
}

// One side still at or above the floor keeps the sweep going. The last count is reached exactly,
// as 250 doubled ten times is 256000, and this bound also ends RunSweep's otherwise endless loop.
bool SweepEnds(int sprites, double sdlRate, double sfmlRate)
{
    return sprites >= kSweepLastCount || (sdlRate < kSweepFloorRate && sfmlRate < kSweepFloorRate);
}

std::optional<double> LogLogSlope(const std::vector<RatePoint>& points)
{
    // The larger half of the counts, but never fewer than two points.
    const size_t first = points.size() < 4 ? 0 : points.size() / 2;
    const std::vector<RatePoint> upper(points.begin() + static_cast<std::ptrdiff_t>(first), points.end());
    double n = 0, sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    for (const RatePoint& p : upper) {
        // The logarithm of zero is not finite and would spoil the sums.
        if (p.rate <= 0)
            continue;
        const double x = std::log(p.sprites), y = std::log(p.rate);
        n += 1;
        sumX += x;
        sumY += y;
        sumXX += x * x;
        sumXY += x * y;
    }
    // Zero when all the counts are equal, where no slope exists. With 100 fps at 1000 sprites and
    // 50 at 2000, the rate halves as the count doubles, and the slope is -1.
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
        // The loop stops at the first point below the rate, so the one before it is at or above
        // the rate. The two rates therefore differ, and the division below is not by zero.
        const RatePoint& held = points[i - 1];
        const RatePoint& lost = points[i];
        // A zero rate has no logarithm to interpolate towards, so the last count that held is the
        // answer.
        if (lost.rate <= 0)
            return {CountAtRate::kBetween, static_cast<double>(held.sprites)};
        // A straight line between the two points on log-log axes.
        const double along = (std::log(rate) - std::log(held.rate)) / (std::log(lost.rate) - std::log(held.rate));
        const double logCount = std::log(held.sprites) + along * (std::log(lost.sprites) - std::log(held.sprites));
        return {CountAtRate::kBetween, std::exp(logCount)};
    }
    return {CountAtRate::kAbove, static_cast<double>(points.back().sprites)};
}

std::vector<RatePoint> RatePoints(const SweepResults& results, Side side)
{
    std::vector<RatePoint> points;
    for (const SweepPoint& point : results.points)
        points.push_back({point.sprites, side == Side::kSDL ? point.sdlRate : point.sfmlRate});
    return points;
}

Sweep RunSweep(const Options& options, const ScheduleHooks& hooks,
               const std::function<void(int test, int sprites)>& beforePoint)
{
    Sweep sweep;
    for (int test : options.tests) {
        if (!TestAt(test).spriteTest)
            continue;
        // The reference stays valid because sweep.tests does not grow again until this test is
        // finished.
        SweepResults& results = sweep.tests.emplace_back();
        results.test = test;
        for (int sprites = kSweepFirstCount;; sprites *= 2) {
            // A copy narrowed to one test and one count, which is why the measurement's front()
            // below is this test.
            Options point = options;
            point.tests = {test};
            point.sprites = sprites;
            if (beforePoint)
                beforePoint(test, sprites);
            const Measurement measurement = RunSchedule(point, hooks);
            // Checked before the point is added, so a partly measured point is dropped and the
            // earlier ones are kept.
            if (measurement.interrupted) {
                sweep.interrupted = true;
                return sweep;
            }
            SweepPoint& done = results.points.emplace_back();
            done.sprites = sprites;
            done.runs = measurement.tests.front().runs;
            std::vector<double> sdlRates, sfmlRates;
            for (const PairResult& pair : done.runs) {
                sdlRates.push_back(FramesPerSecond(pair.sdl));
                sfmlRates.push_back(FramesPerSecond(pair.sfml));
            }
            done.sdlRate = Median(sdlRates);
            done.sfmlRate = Median(sfmlRates);
            if (SweepEnds(sprites, done.sdlRate, done.sfmlRate))
                break;
        }
    }
    return sweep;
}

std::string CountAtRateText(const CountAtRate& count)
{
    const std::string sprites = std::to_string(std::llround(count.sprites));
    switch (count.kind) {
    case CountAtRate::kBelow: return "below " + sprites;
    case CountAtRate::kAbove: return "above " + sprites;
    case CountAtRate::kBetween: break;
    }
    return "about " + sprites;
}

namespace {

std::string Rate(double rate)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << rate;
    return text.str();
}

}  // namespace

void WriteSweepReport(std::ostream& out, const Sweep& sweep)
{
    if (sweep.interrupted)
        out << "Interrupted: the figures below count only the points that completed." << std::endl << std::endl;
    for (const SweepResults& results : sweep.tests) {
        out << TestAt(results.test).heading << std::endl;
        // setw holds for the next item only, so each column sets it again.
        out << std::setw(9) << "sprites" << std::setw(12) << "SDL fps" << std::setw(12) << "SFML fps" << std::endl;
        for (const SweepPoint& point : results.points)
            out << std::setw(9) << point.sprites << std::setw(12) << Rate(point.sdlRate) << std::setw(12)
                << Rate(point.sfmlRate) << std::endl;
        for (const Side side : {Side::kSDL, Side::kSFML}) {
            const std::vector<RatePoint> points = RatePoints(results, side);
            const std::string name = side == Side::kSDL ? "SDL " : "SFML";
            const std::optional<double> slope = LogLogSlope(points);
            std::ostringstream slopeText;
            if (slope)
                slopeText << std::fixed << std::setprecision(2) << *slope;
            else
                slopeText << "none (too few points)";
            out << name << " slope of log fps against log sprites: " << slopeText.str() << std::endl;
            out << name << " sprites held at 60 fps: " << CountAtRateText(SpritesAtRate(points, 60))
                << "; at 30 fps: " << CountAtRateText(SpritesAtRate(points, 30)) << std::endl;
        }
        out << std::endl;
    }
}
