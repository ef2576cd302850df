// inverseSquare must return what pow(v, -2.0) returns, bit for bit, for every
// double: the scores of the beat picker depend on it.

#include "math/inverse_square.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

using QVMath::Tavrin::inverseSquare;

std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double FromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

#define EXPECT_SAME_AS_POW(v) \
  EXPECT_EQ(Bits(inverseSquare(v)), Bits(std::pow((v), -2.0))) << std::hexfloat << (v)

TEST(InverseSquareTest, SpecialValues) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // clang-format off
  const double values[] = {0.0,     -0.0,    kInf,    -kInf,   std::nan(""), 1.0,
                           -1.0,    2.0,     0.5,     3.0,     0x1p-450,     0x1p450,
                           0x1.0000000000001p-450,    0x1.fffffffffffffp449,
                           0x1p-451, 0x1p451, 1e-300,  1e300,   std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::min(),  std::numeric_limits<double>::max()};
  // clang-format on
  for (double v : values) EXPECT_SAME_AS_POW(v);
}

// Magnitudes as the integrated signal has them, and beyond, in both signs.
TEST(InverseSquareTest, LogUniformValues) {
  std::mt19937_64 random(12);
  std::uniform_real_distribution<double> exponent(-6.0, 12.0);
  for (int i = 0; i < 2000000; ++i) {
    const double v = std::pow(10.0, exponent(random)) * (i % 2 ? 1.0 : -1.0);
    EXPECT_SAME_AS_POW(v);
    if (HasFailure()) return;
  }
}

// Random bit patterns: every exponent, subnormals, infinities and NaNs.
TEST(InverseSquareTest, RandomBitPatterns) {
  std::mt19937_64 random(34);
  for (int i = 0; i < 2000000; ++i) {
    const double v = FromBits(random());
    if (std::isnan(v)) {
      EXPECT_TRUE(std::isnan(inverseSquare(v)));
      continue;
    }
    EXPECT_SAME_AS_POW(v);
    if (HasFailure()) return;
  }
}

// Values next to powers of two and next to integers, where the nearest
// double of 1/v² sits closest to a tie or to a change of exponent.
TEST(InverseSquareTest, NeighboursOfPowersOfTwoAndIntegers) {
  for (int e = -460; e <= 460; ++e) {
    const double p = std::ldexp(1.0, e);
    double v = p;
    for (int k = 0; k < 64; ++k) v = std::nextafter(v, 0.0);
    for (int k = 0; k < 128; ++k, v = std::nextafter(v, 1e308)) EXPECT_SAME_AS_POW(v);
  }
  for (int n = 1; n < 20000; ++n) {
    const double v = static_cast<double>(n);
    EXPECT_SAME_AS_POW(v);
    EXPECT_SAME_AS_POW(std::nextafter(v, 0.0));
    EXPECT_SAME_AS_POW(std::nextafter(v, 1e9));
  }
}

}  // namespace
