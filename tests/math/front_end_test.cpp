// The analyser's filter chain (set-up, restart), and the derivative and
// integration of the training window.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "math/tavrin_math_testing.h"
#include "support/case_name.h"
#include "support/sample_arrays.h"

namespace {

using QVMath::Tavrin::MathLib;
using Access = QVMath::Tavrin::MathLibTestAccess;

// Feeds the samples through the chain one at a time, in order, and returns one output per sample.
// The error flag starts true, so the check passes only if a filter call writes false into it; an
// empty input leaves it true and fails.
std::vector<double> RunChain(MathLib& lib, const std::vector<double>& input) {
  std::vector<double> out;
  bool error = true;
  for (double x : input) out.push_back(TFilterList_Filter(Access::filterList(lib), x, &error));
  EXPECT_FALSE(error);
  return out;
}

TEST(FilterChainTest, ImpulseResponseAt250Hz) {
  MathLib lib(250, 1500, 10);
  lib.initFilter();
  ASSERT_NE(Access::filterList(lib), nullptr);
  std::vector<double> input(6, 0.0);
  input[0] = 1000.0;
  const std::vector<double> out = RunChain(lib, input);
  const double expected[] = {10.38339175, 35.35313823, 59.21039267,
                             77.46373478, 87.71159763, 77.08665824};
  // The later outputs may drift by up to 5e-9, while the first one is checked exactly below, as
  // 1000 times the two gains.
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(out[i], expected[i], 5e-9) << "output " << i;
  // The first output is 1000 times the product of the two gains.
  EXPECT_EQ(out[0], 1000.0 * 1.33592000278565e-02 * .7772465214002013);
}

// Each run leaves state in the chain. Whole output vectors are compared bit for bit, and equal
// results show that initFilter and resetDataProcess, alone or one after the other, start again
// from zero state and not from what the previous impulse left.
TEST(FilterChainTest, EverySetUpAndRestartBuildsANewChainFromZeroState) {
  MathLib lib(250, 1500, 10);
  lib.resetDataProcess();  // a restart without a set-up builds the chain too
  ASSERT_NE(Access::filterList(lib), nullptr);
  ASSERT_NE(Access::bandPassFilter(lib), nullptr);
  ASSERT_NE(Access::bandStopFilter(lib), nullptr);
  const std::vector<double> impulse = {1000.0, 0.0, 0.0};
  const std::vector<double> fresh = RunChain(lib, impulse);

  lib.initFilter();
  EXPECT_EQ(RunChain(lib, impulse), fresh);
  lib.initFilter();
  lib.resetDataProcess();
  EXPECT_EQ(RunChain(lib, impulse), fresh);
}

// One tone: its sampling rate in Hz, its frequency in Hz, and how close the measured peak must
// come to gain.
struct ToneCase {
  int samplingRate;
  double hertz;
  double gain;  // expected amplitude ratio after the transient
  double tolerance;
};

// clang-format off
const ToneCase kToneCases[] = {
    {250, 5.0, 1.0 / std::sqrt(2.0), 2e-3},   {250, 15.0, 1.0 / std::sqrt(2.0), 2e-3},
    {500, 5.0, 1.0 / std::sqrt(2.0), 2e-3},   {500, 15.0, 1.0 / std::sqrt(2.0), 2e-3},
    {1000, 5.0, 1.0 / std::sqrt(2.0), 2e-3},  {1000, 15.0, 1.0 / std::sqrt(2.0), 2e-3},
    {250, 50.0, 0.0, 1e-5},                   {500, 50.0, 0.0, 1e-5},
    {1000, 50.0, 0.0, 1e-5},                  {250, 0.0, 0.0, 1e-6},  // a constant decays
};
// clang-format on

class ToneTest : public ::testing::TestWithParam<ToneCase> {};

// Runs 20 s of a unit cosine through a fresh chain and takes the largest output magnitude in the
// last second. At 250 Hz, n = 5000 and the peak is taken over samples 4750 to 4999. A hertz of 0
// gives cos 0 = 1 at every sample, which is a constant input.
TEST_P(ToneTest, PassesTheBandAndStopsMains) {
  const ToneCase& c = GetParam();
  MathLib lib(c.samplingRate, 6 * c.samplingRate, 10);
  lib.initFilter();
  const double pi = std::acos(-1.0);
  const int n = 20 * c.samplingRate;
  std::vector<double> input(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) input[i] = std::cos(2.0 * pi * c.hertz * i / c.samplingRate);
  const std::vector<double> out = RunChain(lib, input);
  double peak = 0.0;
  // Only the last second counts, so the start-up transient stays out of the peak.
  for (int i = n - c.samplingRate; i < n; ++i) peak = std::max(peak, std::fabs(out[i]));
  EXPECT_NEAR(peak, c.gain, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Tones, ToneTest, ::testing::ValuesIn(kToneCases));

// With f[n] = n, every derivative from n = 4 on is ((2n + (n-1) - (n-3) - 2(n-4)) / 8)^2 =
// (10/8)^2 = 1.5625; the first four have no four earlier samples and stay 0. The integration
// values fit a mean over the 27 derivatives ending at n, written from n = 27 on. At 27, the span
// 1..27 holds 24 nonzero values; from 30 on, all 27 are 1.5625.
TEST(FrontEndTest, RampGivesTheDerivativeAndItsMovingMean) {
  MathLib lib(250, 1500, 10);
  auto& filtered = Access::filteredData(lib);
  for (int n = 0; n < 1500; ++n) filtered.push_back(static_cast<double>(n));
  Access::differentiateData(lib);
  Access::integrateData(lib);
  const auto& deriv = Access::derivData(lib);
  const auto& integr = Access::integrData(lib);
  ASSERT_EQ(deriv.size(), 1500u);
  ASSERT_EQ(integr.size(), 1500u);
  for (int n = 0; n < 4; ++n) EXPECT_EQ(deriv[n], 0.0);
  for (int n = 4; n < 1500; ++n) ASSERT_EQ(deriv[n], 1.5625) << n;
  for (int n = 0; n < 27; ++n) EXPECT_EQ(integr[n], 0.0);
  EXPECT_EQ(integr[27], (24 * 1.5625) / 27.0);
  EXPECT_EQ(integr[28], (25 * 1.5625) / 27.0);
  EXPECT_EQ(integr[29], (26 * 1.5625) / 27.0);
  for (int n = 30; n < 1500; ++n) ASSERT_EQ(integr[n], 1.5625) << n;
}

// The derivative at n is ((2 f[n] + f[n-1] - f[n-3] - 2 f[n-4]) / 8)^2, summed
// in this order; f[n-2] takes no part. Worked by hand.
struct DerivativeCase {
  const char* name;
  double f[5];  // f[n-4] .. f[n]
  double derivative;
};

const DerivativeCase kDerivativeCases[] = {
    {"ramp", {0, 1, 2, 3, 4}, 1.5625},                       // (10 / 8)^2
    {"newest_counts_twice", {0, 0, 0, 0, 1}, 0.0625},        // (2 / 8)^2
    {"next_newest_counts_once", {0, 0, 0, 1, 0}, 0.015625},  // (1 / 8)^2
    {"middle_takes_no_part", {0, 0, 1e6, 0, 0}, 0.0},
    {"fourth_newest_counts_once_negated", {0, 8, 0, 0, 0}, 1.0},  // (-8 / 8)^2
    {"oldest_counts_twice_negated", {1, 0, 0, 0, 0}, 0.0625},     // (-2 / 8)^2
    // 2e16 + 1 rounds to 2e16 before 2e16 is taken away: 0, where taking
    // f[n-3] away first would leave 1 and give (1 / 8)^2.
    {"sums_in_order", {0, 2e16, 0, 1, 1e16}, 0.0},
};

void PrintTo(const DerivativeCase& c, std::ostream* out) { *out << c.name; }

class DerivativeTest : public ::testing::TestWithParam<DerivativeCase> {};

// The window is zero-filled to its full 1500 samples and the five values go to positions 0 to 4.
// Index 4 is then the first sample with four before it, and its derivative is the one checked.
TEST_P(DerivativeTest, MatchesTheWorkedValue) {
  const DerivativeCase& c = GetParam();
  MathLib lib(250, 1500, 10);
  auto& filtered = Access::filteredData(lib);
  filtered.assign(1500, 0.0);  // the training window
  for (int k = 0; k < 5; ++k) filtered[k] = c.f[k];
  Access::differentiateData(lib);
  EXPECT_EQ(Access::derivData(lib)[4], c.derivative);
}

INSTANTIATE_TEST_SUITE_P(Samples, DerivativeTest, ::testing::ValuesIn(kDerivativeCases),
                         tavrin_test::CaseName());

// The host pushes volts, while the chain works in microvolts: 0.001 V must come out as the 1000 µV
// impulse. The filtered window must equal, bit for bit, a fresh chain's output over the 1500
// samples in microvolts.
TEST(FrontEndTest, TrainingStepFiltersTheWholeWindowThroughTheChain) {
  MathLib lib(250, 1500, 10);
  lib.initFilter();
  std::vector<double> volts(1501, 0.0);
  volts[0] = 0.001;  // 1000 microvolts
  tavrin_test::Push(lib, volts);
  lib.processDataArr();
  MathLib reference(250, 1500, 10);
  reference.initFilter();
  std::vector<double> micro(1500, 0.0);
  micro[0] = 1000.0;
  EXPECT_EQ(Access::filteredData(lib), RunChain(reference, micro));
}

}  // namespace
