#pragma once

// The run-to-run noise under which the interval tests measure coverage:
// 20 % log-normal noise on each trial's rate, and, as once seen on this
// project's machine, trials at two speeds (5 % jitter, 30 % of trials at 1.6
// times the time).

#include <cmath>
#include <functional>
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
    std::pair<double, double> NextRun()
    {
        double factors[2];
        for (int side = 0; side < 2; ++side) {
            factors[side] = std::exp(noise_(generator_)) * (slow_[side] ? kSlowFactor : 1.0);
            // A stretch ends with probability 1 / its mean length; a new one
            // starts so that the slow share stays kShare.
            const double change = slow_[side] ? 1 / kMeanRuns : kShare / (1 - kShare) / kMeanRuns;
            if (std::bernoulli_distribution(change)(generator_))
                slow_[side] = !slow_[side];
        }
        return {factors[0], factors[1]};
    }

private:
    static constexpr double kShare = 0.2;
    static constexpr double kMeanRuns = 5;
    static constexpr double kSlowFactor = 0.65;
    std::mt19937& generator_;
    std::normal_distribution<double> noise_{0, 0.1};
    bool slow_[2] = {false, false};
};
