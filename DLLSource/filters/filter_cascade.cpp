#include "filters/filter_cascade.h"

#include <cmath>

namespace Filters::Impl::Algorithms {

HalfFilterCascade::HalfFilterCascade(double a1_, double b1_) : a1(a1_), b1(b1_) {}

double HalfFilterCascade::Filter(double x) {
  const double w = x - a1 * w1;
  const double y = w + b1 * w1;
  w1 = w;
  return y;
}

void HalfFilterCascade::Reset() { w1 = 0.0; }

FullfilterCascade::FullfilterCascade(double b2_, double b1_, double a2_, double a1_)
    : a2(a2_), b2(b2_), a1(a1_), b1(b1_) {}

double FullfilterCascade::Filter(double x) {
#if defined(TAVRIN_FUSED_SECTIONS)
  // The iOS framework: each sum is one fused multiply-add, the w2 product
  // added unrounded to the rounded w1 product.
  const double f = std::fma(a2, w2, a1 * w1);
  const double g = std::fma(b2, w2, b1 * w1);
#else
  const double f = a1 * w1 + a2 * w2;
  const double g = b1 * w1 + b2 * w2;
#endif
  w2 = w1;
  w1 = x - f;
  return w1 + g;
}

void FullfilterCascade::Reset() {
  w1 = 0.0;
  w2 = 0.0;
}

}  // namespace Filters::Impl::Algorithms
