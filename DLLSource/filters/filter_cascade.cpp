/*
 * Each section's Filter runs its class's static Step on the object's own delay values; Reset
 * zeroes those values and keeps the coefficients.
 */
#include "filters/filter_cascade.h"

namespace Filters::Impl::Algorithms {

HalfFilterCascade::HalfFilterCascade(double a1_, double b1_) : a1(a1_), b1(b1_) {}

double HalfFilterCascade::Filter(double x) { return Step(x, a1, b1, w1); }

void HalfFilterCascade::Reset() { w1 = 0.0; }

// Takes the numerator coefficients before the denominator ones, each with the higher order first.
FullfilterCascade::FullfilterCascade(double b2_, double b1_, double a2_, double a1_)
    : a2(a2_), b2(b2_), a1(a1_), b1(b1_) {}

double FullfilterCascade::Filter(double x) { return Step(x, a1, a2, b1, b2, w1, w2); }

void FullfilterCascade::Reset() {
  w1 = 0.0;
  w2 = 0.0;
}

}  // namespace Filters::Impl::Algorithms
