// The second-order section as the iOS framework builds it (TAVRIN_FUSED_SECTIONS):
// each of its two sums is one fused multiply-add. This test compiles the
// section source with that definition, on its own, so that the path runs here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "filters/filter_cascade.h"

#ifndef TAVRIN_FUSED_SECTIONS
#  error "this test checks the fused build of the sections"
#endif

namespace {

using Filters::Impl::Algorithms::FullfilterCascade;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// w[n] = x[n] - fma(a2, w[n-2], a1*w[n-1]); y[n] = w[n] + fma(b2, w[n-2], b1*w[n-1]).
struct FusedBiquad {
  double b1, b2, a1, a2, w1 = 0, w2 = 0;
  double Filter(double x) {
    const double f = std::fma(a2, w2, a1 * w1);
    const double g = std::fma(b2, w2, b1 * w1);
    w2 = w1;
    w1 = x - f;
    return w1 + g;
  }
};

// Every product rounded, as on the other platforms.
struct RoundedBiquad {
  double b1, b2, a1, a2, w1 = 0, w2 = 0;
  double Filter(double x) {
    const double f = a1 * w1 + a2 * w2;
    const double g = b1 * w1 + b2 * w2;
    w2 = w1;
    w1 = x - f;
    return w1 + g;
  }
};

TEST(FusedSectionsTest, ImpulseResponseOfExactCoefficients) {
  FullfilterCascade section(1.0, 2.0, 0.5, -1.0);  // b2, b1, a2, a1
  const double expected[] = {1, 3, 3.5, 2, 0.25, -0.75};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(section.Filter(n == 0 ? 1.0 : 0.0), expected[n]) << n;
}

TEST(FusedSectionsTest, SumsAreFusedMultiplyAdds) {
  const unsigned seed = 20240611;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> coefficient(-1.9, 1.9), sample(-1.0, 1.0);
  int roundedDiffers = 0;
  for (int trial = 0; trial < 50; ++trial) {
    const double b2 = coefficient(rng), b1 = coefficient(rng);
    const double a2 = coefficient(rng) / 2.0, a1 = coefficient(rng) / 2.0;  // stable poles
    FullfilterCascade section(b2, b1, a2, a1);
    FusedBiquad fused{b1, b2, a1, a2};
    RoundedBiquad rounded{b1, b2, a1, a2};
    for (int n = 0; n < 200; ++n) {
      const double x = sample(rng);
      const double y = section.Filter(x);
      ASSERT_TRUE(SameBits(y, fused.Filter(x))) << "trial " << trial << " sample " << n;
      roundedDiffers += !SameBits(y, rounded.Filter(x));
    }
  }
  // The fused path is the one compiled: rounding the products changes results.
  EXPECT_GT(roundedDiffers, 0);
}

}  // namespace
