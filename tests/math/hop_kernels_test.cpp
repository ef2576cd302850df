// Every form of the hop kernels must give what the one-value form gives, bit
// for bit, at every length and on any data: the analyser picks the form by
// processor, and its results may not depend on the processor. Each form
// this processor can run is checked here, so that a change to any one of
// them fails on every machine that runs it: four lanes need AVX and fused
// products FMA (both x86-64 only), and are skipped, with the reason, where
// the processor lacks them; two lanes and one value run everywhere.
#include "math/hop_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "math/inverse_square.h"
#include "support/case_name.h"

namespace {

using QVMath::Tavrin::KernelVariant;
using QVMath::Tavrin::LaneWidth;
using QVMath::Tavrin::Products;
using QVMath::Tavrin::ScoreTerms;

constexpr int kMaxLength = 40;
constexpr KernelVariant kOneByOne = {LaneWidth::kOneValue, Products::kRounded};

std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The same bits, or both NaN: which operand's NaN a sum passes on is the
// compiler's choice (it may swap the operands), and the analyser only ever
// asks whether a value is NaN.
bool Same(double a, double b) { return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b)); }

// Random values of either sign over the magnitudes the signals reach and far
// beyond, with one in eight a value that takes a path of its own: zeros,
// infinities, NaN, subnormals, and magnitudes whose inverse square the C
// library's pow decides (beyond 2^±450).
class Values {
 public:
  explicit Values(unsigned seed) : random(seed) {}

  double Next() {
    if (random() % 8 == 0) {
      const double special[] = {0.0,     -0.0,    kInf,      -kInf, std::nan(""), 5e-324,
                                -2e-310, 0x1p451, -0x1p-451, 1e300, 0x1p450,      0x1p-450};
      return special[random() % std::size(special)];
    }
    const double magnitude = std::pow(10.0, exponent(random));
    return random() % 2 ? magnitude : -magnitude;
  }

  std::vector<double> Next(int count) {
    std::vector<double> values(static_cast<std::size_t>(count));
    for (double& value : values) value = Next();
    return values;
  }

  double Uniform(double from, double to) {
    return std::uniform_real_distribution<double>(from, to)(random);
  }

 private:
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  std::mt19937_64 random;
  std::uniform_real_distribution<double> exponent{-8.0, 9.0};
};

// A kernel's output with guard values on both sides: a form must write its
// n values and nothing around them.
class Output {
 public:
  explicit Output(int n) : values(static_cast<std::size_t>(n + 2 * kGuard), kSentinel) {}

  double* data() { return values.data() + kGuard; }

  ::testing::AssertionResult Matches(Output& expected, int n) {
    for (int k = -kGuard; k < n + kGuard; ++k) {
      const double want = k >= 0 && k < n ? expected.data()[k] : kSentinel;
      const double got = data()[k];
      if (!Same(got, want)) {
        return ::testing::AssertionFailure() << "value " << k << " of " << n << ": " << std::hex
                                             << Bits(got) << " instead of " << Bits(want);
      }
    }
    return ::testing::AssertionSuccess();
  }

 private:
  static constexpr int kGuard = 8;
  static constexpr double kSentinel = -0x1.2345p-7;
  std::vector<double> values;
};

struct VariantCase {
  const char* name;
  KernelVariant variant;
};

void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.name; }

const VariantCase kVariants[] = {
    {"FourLanesFused", {LaneWidth::kFourLanes, Products::kFused}},
    {"FourLanesRounded", {LaneWidth::kFourLanes, Products::kRounded}},
    {"TwoLanesFused", {LaneWidth::kTwoLanes, Products::kFused}},
    {"TwoLanesRounded", {LaneWidth::kTwoLanes, Products::kRounded}},
};

class HopKernelsTest : public ::testing::TestWithParam<VariantCase> {
 protected:
  void SetUp() override {
    const KernelVariant here = QVMath::Tavrin::processorVariant();
    const KernelVariant variant = GetParam().variant;
    if (variant.width == LaneWidth::kFourLanes && here.width != LaneWidth::kFourLanes) {
      GTEST_SKIP() << "this processor has no four-lane form (AVX on x86-64)";
    }
    if (variant.products == Products::kFused && here.products != Products::kFused) {
      GTEST_SKIP() << "this processor has no fused multiply-add (FMA on x86-64)";
    }
  }

  KernelVariant variant() const { return GetParam().variant; }
};

TEST_P(HopKernelsTest, SquaredSlopesAsOneByOne) {
  Values values(1);
  for (int n = 1; n <= kMaxLength; ++n) {
    SCOPED_TRACE(n);
    // f[from - 4 .. to): the slope at n reads four values back.
    const int from = 4 + n % 3;
    const std::vector<double> f = values.Next(from + n);
    Output expected(n), actual(n);
    QVMath::Tavrin::squaredSlopes(kOneByOne.width, f.data(), from, from + n, expected.data());
    QVMath::Tavrin::squaredSlopes(variant().width, f.data(), from, from + n, actual.data());
    ASSERT_TRUE(actual.Matches(expected, n));
  }
}

// The analyser's windows (a ninth of a second at 250, 500 and 1000 Hz) and a
// few short ones.
TEST_P(HopKernelsTest, MovingMeansAsOneByOne) {
  Values values(2);
  for (int window : {1, 2, 5, 27, 55, 111}) {
    for (int n = 1; n <= kMaxLength; ++n) {
      SCOPED_TRACE(::testing::Message() << "window " << window << ", " << n << " means");
      const int from = window - 1 + n % 3;
      const std::vector<double> d = values.Next(from + n);
      Output expected(n), actual(n);
      QVMath::Tavrin::movingMeans(kOneByOne.width, d.data(), from, from + n, window,
                                  expected.data());
      QVMath::Tavrin::movingMeans(variant().width, d.data(), from, from + n, window, actual.data());
      ASSERT_TRUE(actual.Matches(expected, n));
    }
  }
}

// Terms as training leaves them, with the last R peak placed so that the
// samples fall in every band of the timing weight.
TEST_P(HopKernelsTest, ScoresAsOneByOne) {
  Values values(3);
  for (int n = 1; n <= kMaxLength; ++n) {
    for (int round = 0; round < 8; ++round) {
      SCOPED_TRACE(::testing::Message() << n << " scores, round " << round);
      const int s = 1000 + round;
      const double M = values.Uniform(10.0, 300.0);
      const ScoreTerms terms = {s - values.Uniform(-0.5, 2.5) * M,
                                M,
                                10.0,
                                values.Uniform(0.5, 60.0),
                                values.Uniform(1e2, 1e6),
                                values.Uniform(1e1, 1e5),
                                15.0};
      const std::vector<double> v = values.Next(n);
      Output expected(n), actual(n);
      QVMath::Tavrin::hopScores(kOneByOne, terms, s, v.data(), expected.data(), n);
      QVMath::Tavrin::hopScores(variant(), terms, s, v.data(), actual.data(), n);
      ASSERT_TRUE(actual.Matches(expected, n));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, HopKernelsTest, ::testing::ValuesIn(kVariants),
                         tavrin_test::CaseName());

#if defined(TAVRIN_HAVE_LANES)

using QVMath::Tavrin::Lanes;

double FromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

Lanes RoundedInverseSquare(Lanes v) { return QVMath::Tavrin::inverseSquare<false>(v); }

#  if defined(TAVRIN_HAVE_FUSED_LANES)
__attribute__((target("fma"))) Lanes FusedInverseSquare(Lanes v) {
  return QVMath::Tavrin::inverseSquare<true>(v);
}
#  endif

// The inverse square in lanes, with its products' errors from rounded
// products or from fused multiply-adds, must give what the one-value form
// gives (which is pow's value, inverse_square_test.cpp) for each lane,
// whatever the other lane holds.
struct ProductsCase {
  const char* name;
  Products products;
};

void PrintTo(const ProductsCase& c, std::ostream* os) { *os << c.name; }

const ProductsCase kProducts[] = {{"Fused", Products::kFused}, {"Rounded", Products::kRounded}};

class InverseSquareLanesTest : public ::testing::TestWithParam<ProductsCase> {
 protected:
  Lanes InverseSquare(Lanes v) {
#  if defined(TAVRIN_HAVE_FUSED_LANES)
    if (GetParam().products == Products::kFused) return FusedInverseSquare(v);
#  endif
    return RoundedInverseSquare(v);
  }

  void SetUp() override {
    if (GetParam().products == Products::kFused &&
        QVMath::Tavrin::processorVariant().products != Products::kFused) {
      GTEST_SKIP() << "this processor has no fused multiply-add (FMA on x86-64)";
    }
  }

  void ExpectAsOneValue(double first, double second) {
    const Lanes result = InverseSquare(Lanes{first, second});
    EXPECT_PRED2(Same, result[0], QVMath::Tavrin::inverseSquare(first))
        << std::hexfloat << first << " beside " << second;
    EXPECT_PRED2(Same, result[1], QVMath::Tavrin::inverseSquare(second))
        << std::hexfloat << second << " beside " << first;
  }
};

TEST_P(InverseSquareLanesTest, EachLaneAsOneValue) {
  Values values(4);
  for (int i = 0; i < 200000 && !HasFailure(); ++i) ExpectAsOneValue(values.Next(), values.Next());
}

// Random bit patterns: every exponent, and mantissas whose inverse square
// lies near a tie.
TEST_P(InverseSquareLanesTest, RandomBitPatternsAsOneValue) {
  std::mt19937_64 random(5);
  for (int i = 0; i < 200000 && !HasFailure(); ++i) {
    ExpectAsOneValue(FromBits(random()), FromBits(random()));
  }
}

INSTANTIATE_TEST_SUITE_P(Products, InverseSquareLanesTest, ::testing::ValuesIn(kProducts),
                         tavrin_test::CaseName());

#endif

}  // namespace
