#pragma once

// The run-to-run noise under which the interval tests measure coverage:
// 20 % log-normal noise on each trial's rate, and, as once seen on this
// project's machine, trials at two speeds (5 % jitter, 30 % of trials at 1.6
// times the time).

#include <cmath>
#include <functional>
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
