#pragma once

// The change since an earlier measurement: of a comparison's ratio, from the
// two intervals, and of a side's own rate, from the two measurements' runs.
// Both in logarithms, where the noise is multiplicative, with a Welch
// t-interval for the difference.

#include "analyse/statistics.h"
#include "analyse/test_summary.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A ratio's estimate from its 95 % interval (low, high as fractions) and the
// interval's degrees of freedom: the interval is symmetric in logarithms
// about the figure. Without an interval, the figure's (percent) log alone.
LogEstimate EstimateOfRatio(long long percent, const std::optional<std::pair<double, double>>& interval,
                            double degreesOfFreedom);

enum class ChangeVerdict {
    kChanged,        // the interval of the change leaves out 0, and the change is at least the noise threshold
    kWithinNoise,    // the interval leaves out 0, but the change is smaller than the noise threshold
    kNoClearChange,  // the interval holds 0
    kNoInterval,     // a measurement of one run: no interval to judge by
};

struct Change {
    double percent = 0;  // after over before, minus 1, as a percentage: +9 for 124 -> 135
    std::optional<std::pair<double, double>> interval;  // of percent, 95 %
    ChangeVerdict verdict = ChangeVerdict::kNoInterval;
};

// After against before; a change smaller than noisePercent either way is
// within noise even when its interval leaves out 0.
Change ChangeBetween(const LogEstimate& before, const LogEstimate& after, double noisePercent);

// "changed", "within-noise", "no-clear-change", "no-interval", as the JSON
// and the history keep it.
const char* ChangeVerdictKey(ChangeVerdict verdict);

// An earlier measurement's figures for one test, as the history keeps them.
struct SavedRatio {
    std::string side, baseline;  // keys: "sfml", "sdl"
    std::optional<long long> percent;
    std::optional<std::pair<double, double>> interval;
    double degreesOfFreedom = 0;
};
struct SavedRate {
    double framesPerSecond = 0;
    std::pair<double, double> interval;  // in frames per second
    double degreesOfFreedom = 0;
};
struct SavedTest {
    std::string measurementId;
    std::string started;  // ISO 8601 in UTC
    std::optional<std::string> label;
    std::vector<SavedRatio> ratios;
    // Each side's frame rate in each run (frames over the time to the last
    // frame), by side key, in run order.
    std::vector<std::pair<std::string, std::vector<double>>> rates;
    // Each side's rate with its interval as the measurement gave it, by side
    // key; empty for results from before each side had one.
    std::map<std::string, SavedRate> rateIntervals;
    std::map<int, double> blitProbeMs;  // as TestSummary's; empty for results from before the blit probe
    // The sides as the measurement named them, where it says (a results
    // file); a side it does not name is named by its key.
    std::vector<Side> sides;
    // The sides, by key, left out of its figures for drawing through other
    // libraries then than now.
    std::vector<std::string> otherLibraries;
};

// A side's rate as a measurement gave it: the interval, symmetric in
// logarithms about the rate, gives the standard error.
LogEstimate EstimateOfRate(const SavedRate& rate);

struct RatioChange {
    Side side, baseline;
    long long before = 0, after = 0;  // the two figures, in percent
    Change change;
};
struct RateChange {
    Side side;
    double before = 0, after = 0;  // frames per second: the geometric means of the runs' rates
    Change change;
};

// A CPU that blended a window at another speed than in the earlier
// measurement (TestSummary::blitProbeMs): the machine's shared cache ran
// faster or slower, and the SDL side's frames follow it.
struct MachineSpeedChange {
    int cpu = 0;
    double beforeMs = 0, afterMs = 0;
};
// The probe's medians differ by more than this share. Within one state of
// the machine they stay within a few percent; its slow stretches move them
// by a third.
constexpr double kMachineSpeedTolerance = 0.10;
std::vector<MachineSpeedChange> MachineSpeedChanges(const std::map<int, double>& beforeMs,
                                                    const std::map<int, double>& afterMs);

// A test's change since an earlier measurement: of each ratio both hold, and
// of each side's rate.
struct TestChange {
    std::string since;  // when the earlier measurement began, ISO 8601 in UTC
    std::optional<std::string> label;
    std::string measurementId;
    double noisePercent = 0;
    std::vector<RatioChange> ratios;
    std::vector<RateChange> rates;
    std::vector<MachineSpeedChange> machineSpeed;
    std::vector<Side> otherLibraries;  // the sides the earlier measurement drew through other libraries
};

// The change of the test, measured now with the sides given, since the
// earlier measurement; ratios and sides the earlier one lacks are left out.
TestChange ChangeOfTest(const std::vector<Side>& sides, const TestSummary& now, const SavedTest& earlier,
                        double noisePercent);

// The same between two measurements both read back (two results files),
// in the later one's order of ratios and sides.
TestChange ChangeBetweenMeasurements(const SavedTest& before, const SavedTest& after, double noisePercent);

// Two measurements compared test by test, as two results files hold them.
struct MeasurementComparison {
    struct Measurement {
        std::string path, id, started;
    };
    Measurement before, after;
    double noisePercent = 0;
    struct Test {
        std::string name, heading;
        TestChange change;
    };
    std::vector<Test> tests;  // those both hold, in the earlier one's order
    std::vector<std::string> onlyBefore, onlyAfter;  // names of the tests only one holds
    // Where the two are not alike: settings the rates depend on, or the
    // environment.
    std::vector<std::string> warnings;
};
