#include "analyse/sample.h"

#include <boost/math/distributions/students_t.hpp>

#include <map>
#include <numeric>

double MeanOf(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double SampleVariance(const std::vector<double>& values)
{
    const double mean = MeanOf(values);
    double squares = 0;
    for (const double value : values)
        squares += (value - mean) * (value - mean);
    return squares / static_cast<double>(values.size() - 1);
}

double StudentQuantile95(double degreesOfFreedom)
{
    // Asked for again at the same degrees of freedom each time a measurement
    // to a goal summarises its tests, and costly where they are fractional.
    constexpr size_t kQuantilesKept = 4096;
    thread_local std::map<double, double> known;
    if (const auto found = known.find(degreesOfFreedom); found != known.end())
        return found->second;
    if (known.size() >= kQuantilesKept)
        known.clear();
    const boost::math::students_t t(degreesOfFreedom);
    return known[degreesOfFreedom] = boost::math::quantile(boost::math::complement(t, 0.025));
}
