#pragma once

// Plain figures of a sample of numbers.

#include <vector>

// The mean of values (at least one).
double MeanOf(const std::vector<double>& values);

// The variance of values about their mean, on their number less one (at
// least two).
double SampleVariance(const std::vector<double>& values);

// The two-sided 95 % quantile of Student's t with these degrees of freedom.
double StudentQuantile95(double degreesOfFreedom);
