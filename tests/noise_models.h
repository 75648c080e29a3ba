#pragma once

// The run-to-run noise under which the interval tests measure coverage:
// 20 % log-normal noise on each trial's rate, and, as once seen on this
// project's machine, trials at two speeds (5 % jitter, 30 % of trials at 1.6
// times the time).

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <random>
#include <vector>

struct NoiseModel {
    const char* name;
    std::function<double()> factor;  // what one trial's rate is multiplied by
};

// Both models, drawing from generator, which must outlive them.
inline std::vector<NoiseModel> NoiseModels(std::mt19937& generator)
{
    return {
        {"log-normal",
         [&generator, noise = std::normal_distribution<double>(0, 0.2)]() mutable {
             return std::exp(noise(generator));
         }},
        {"two speeds",
         [&generator, jitter = std::normal_distribution<double>(0, 0.05),
          slow = std::bernoulli_distribution(0.3)]() mutable {
             return std::exp(jitter(generator)) / (slow(generator) ? 1.6 : 1.0);
         }},
    };
}

// Runs that are not independent: the machine's state of the moment is shared
// by neighbouring runs, as measured on this project's machine, where each
// side had slow stretches of its own (SDL's frame rate at 0.6 of itself for
// 2 to 6 runs in a row, SFML's likewise at other times, with each side's CPU
// time per frame rising as much). Here each side is slowed to 0.65 of its
// rate a fifth of the time, in stretches 5 runs long on average, on top of
// 10 % log-normal noise per trial. Both sides alike, so the long-run centre
// of their ratio is the true ratio.
class SlowStretches {
public:
    explicit SlowStretches(std::mt19937& generator) : generator_(generator)
    {
        for (bool& slow : slow_)
            slow = std::bernoulli_distribution(kShare)(generator_);
    }

    // The factors the next run's (baseline, contender) rates are multiplied by.
    std::pair<double, double> NextRun() { return NextRunOfTests(1).front(); }

    // The same for each of several tests that run at the same moments:
    // each its own noise, all the same stretches.
    std::vector<std::pair<double, double>> NextRunOfTests(int tests)
    {
        std::vector<std::pair<double, double>> factors(static_cast<size_t>(tests));
        for (int side = 0; side < 2; ++side) {
            for (auto& run : factors)
                (side ? run.second : run.first) = std::exp(noise_(generator_)) * (slow_[side] ? kSlowFactor : 1.0);
            // A stretch ends with probability 1 / its mean length; a new one
            // starts so that the slow share stays kShare.
            const double change = slow_[side] ? 1 / kMeanRuns : kShare / (1 - kShare) / kMeanRuns;
            if (std::bernoulli_distribution(change)(generator_))
                slow_[side] = !slow_[side];
        }
        return factors;
    }

private:
    static constexpr double kShare = 0.2;
    static constexpr double kMeanRuns = 5;
    static constexpr double kSlowFactor = 0.65;
    std::mt19937& generator_;
    std::normal_distribution<double> noise_{0, 0.1};
    bool slow_[2] = {false, false};
};

// This project's machine as its measurements met it: the cache its CPUs
// share runs at two speeds for minutes at a time, and the SDL side's frames
// follow it far more than SFML's (sprites: SDL at 0.68 of its rate in the
// slow state, SFML at 0.95, so the ratio moves from 0.50 to 0.70). The
// states last 25 runs (fast) and 20 runs (slow) on average, about two
// minutes of five tests; within a state each side's rate carries 8 %
// log-normal noise. Both sides see the same state, so the long-run centre
// of the ratio is its mean over the states.
class MachineStates {
public:
    explicit MachineStates(std::mt19937& generator) : generator_(generator)
    {
        slow_ = std::bernoulli_distribution(kSlowShare)(generator_);
    }

    static constexpr double kFastRuns = 25, kSlowRuns = 20;
    static constexpr double kSlowShare = kSlowRuns / (kFastRuns + kSlowRuns);
    static constexpr double kBaselineSlow = 0.68, kContenderSlow = 0.95;

    // The log of the ratio's long-run centre over the true ratio.
    static double LongRunLogRatio() { return kSlowShare * std::log(kContenderSlow / kBaselineSlow); }

    std::pair<double, double> NextRun() { return NextRunOfTests(1).front(); }

    std::vector<std::pair<double, double>> NextRunOfTests(int tests)
    {
        std::vector<std::pair<double, double>> factors;
        for (int test = 0; test < tests; ++test) {
            const double baseline = std::exp(noise_(generator_)) * (slow_ ? kBaselineSlow : 1.0);
            factors.emplace_back(baseline, std::exp(noise_(generator_)) * (slow_ ? kContenderSlow : 1.0));
        }
        if (std::bernoulli_distribution(1 / (slow_ ? kSlowRuns : kFastRuns))(generator_))
            slow_ = !slow_;
        return factors;
    }

private:
    std::mt19937& generator_;
    std::normal_distribution<double> noise_{0, 0.08};
    bool slow_ = false;
};

inline const std::string kThisMachinesStates = "this machine's two states";

// A machine as the interval tests meet it: each measurement draws its runs'
// (baseline, contender) rate factors from a source of its own, started in
// the machine's long-run state, and the ratio's long-run centre is the true
// ratio times exp(logCentre). A measurement of several tests draws each
// run's factors for all of them at once: they share the machine's state of
// the moment, each with noise of its own.
struct MachineModel {
    using Run = std::vector<std::pair<double, double>>;
    std::string name;
    std::function<std::function<Run(int tests)>()> newMeasurementOfTests;
    double logCentre = 0;

    std::function<std::pair<double, double>()> newMeasurement() const
    {
        return [nextRun = newMeasurementOfTests()]() { return nextRun(1).front(); };
    }
};

// Every model above, drawing from generator, which must outlive them.
inline std::vector<MachineModel> MachineModels(std::mt19937& generator)
{
    std::vector<MachineModel> models;
    for (NoiseModel& model : NoiseModels(generator))
        models.push_back({model.name, [factor = model.factor]() {
                              return [factor](int tests) {
                                  MachineModel::Run run;
                                  for (int test = 0; test < tests; ++test)
                                      run.emplace_back(factor(), factor());
                                  return run;
                              };
                          }});
    models.push_back({"slow stretches", [&generator]() {
                          return [machine = std::make_shared<SlowStretches>(generator)](int tests) {
                              return machine->NextRunOfTests(tests);
                          };
                      }});
    models.push_back({kThisMachinesStates,
                      [&generator]() {
                          return [machine = std::make_shared<MachineStates>(generator)](int tests) {
                              return machine->NextRunOfTests(tests);
                          };
                      },
                      MachineStates::LongRunLogRatio()});
    return models;
}

// The log ratios of one measurement of the given runs on a machine.
inline std::vector<double> LogRatiosOf(const MachineModel& machine, int runs)
{
    const auto nextRun = machine.newMeasurement();
    std::vector<double> logs;
    for (int run = 0; run < runs; ++run) {
        const auto [baseline, contender] = nextRun();
        logs.push_back(std::log(contender / baseline));
    }
    return logs;
}
