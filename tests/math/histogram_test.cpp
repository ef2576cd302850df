// The RR histogram, its four indices and the averaging of the stress index.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/tavrin_math_testing.h"
#include "support/case_name.h"

namespace {

using QVMath::Tavrin::MathLib;
using Access = QVMath::Tavrin::MathLibTestAccess;

struct HistogramCase {
  const char* name;
  std::vector<double> series;
  double moda, amplModa, variationDist, pressureIndex;
};

// Worked by hand: the mode is the centre of the fullest bin in seconds, its
// amplitude that bin's share of the series in %, the range runs from the
// smallest value of the lowest counted bin to the largest of the highest, and
// the stress index is amplitude / (2 range mode).
// clang-format off
const HistogramCase kHistogramCases[] = {
    // 700 lies on an edge and 1310 above the last one; bin 12 holds one value.
    // Bins 6, 7 and 10 hold two values each: the first of them is the mode;
    // 200/9 % / (2 x 0.2 s x 0.725 s).
    {"three_equal_bins", {700, 710, 720, 760, 770, 905, 910, 1020, 1310}, 0.725,
     22.222222222222222, 0.2, 76.628352490421456},
    // 100 % / (2 x 0.005 s x 0.825 s).
    {"one_full_bin", {801, 802, 803, 804, 805, 806}, 0.825, 100.0, 0.005, 12121.212121212121},
    // Nothing counted: the stress index is carried over (7.0 before the call).
    {"all_equal", {810, 810, 810}, 0.825, 100.0, 0.0, 7.0},
    {"all_on_edges_or_outside", {400, 1300, 350, 1400}, 0.425, 0.0, 0.0, 7.0},
    {"single_values_count_as_empty", {610, 720, 830}, 0.425, 0.0, 0.0, 7.0},
    // NaN lies in no bin; values one step off an edge lie in the bin they are in.
    {"nan_and_next_to_an_edge",
     {std::nan(""), std::nextafter(450.0, 0.0), std::nextafter(450.0, 500.0), 460, 440}, 0.425,
     40.0, (460.0 - 440.0) / 1000.0, 40.0 / ((2.0 * ((460.0 - 440.0) / 1000.0)) * 0.425)},
};
// clang-format on

class HistogramTest : public ::testing::TestWithParam<HistogramCase> {};

TEST_P(HistogramTest, DerivesModeAmplitudeRangeAndStressIndex) {
  const HistogramCase& c = GetParam();
  MathLib lib(250, 1500, static_cast<int>(c.series.size()));
  Access::pressureIndex(lib) = 7.0;
  Access::rrHistory(lib) = c.series;
  Access::updatePressureIndex(lib);
  EXPECT_DOUBLE_EQ(lib.getModa(), c.moda);
  EXPECT_DOUBLE_EQ(lib.getAmplModa(), c.amplModa);
  EXPECT_DOUBLE_EQ(lib.getVariationDist(), c.variationDist);
  EXPECT_DOUBLE_EQ(lib.getPressureIndex(), c.pressureIndex);
  EXPECT_EQ(Access::pressureHistory(lib), std::vector<double>{lib.getPressureIndex()});
  EXPECT_EQ(Access::histCounts(lib).size(), 18u);
}

INSTANTIATE_TEST_SUITE_P(Series, HistogramTest, ::testing::ValuesIn(kHistogramCases),
                         tavrin_test::CaseName());

TEST(HistogramTest, WorkedExamples) {
  MathLib lib(250, 1500, 9);
  Access::rrHistory(lib) = {700, 710, 720, 760, 770, 905, 910, 1020, 1310};
  Access::updatePressureIndex(lib);
  EXPECT_NEAR(lib.getPressureIndex(), 76.628352490421, 1e-9);
  EXPECT_EQ(Access::histCounts(lib)[6], 2);
  EXPECT_EQ(Access::histCounts(lib)[12], 0);
  EXPECT_EQ(Access::histValues(lib)[12], std::vector<double>{1020});

  Access::rrHistory(lib) = {801, 802, 803, 804, 805, 806};
  Access::updatePressureIndex(lib);
  EXPECT_NEAR(Access::pressureHistory(lib).back(), 12121.2121212, 1e-6);
}

struct AveragingCase {
  int count;
  int firstAveragedCall;  // 0: never averaged
};

const AveragingCase kAveragingCases[] = {{1, 1}, {6, 6}, {11, 11}, {12, 0}};

class AveragingTest : public ::testing::TestWithParam<AveragingCase> {};

TEST_P(AveragingTest, AveragesTheNewestValuesOnceThereAreEnough) {
  const AveragingCase& c = GetParam();
  MathLib lib(250, 1500, 2);
  lib.set_pressure_average(c.count);
  std::vector<double> fresh;  // the newly computed index of every call
  for (int call = 1; call <= 14; ++call) {
    // Two values in one bin, 1 + call ms apart: a new index on every call.
    Access::rrHistory(lib) = {801.0, 802.0 + call};
    Access::updatePressureIndex(lib);
    // The history keeps the new index: 100 % / (2 x (1 + call) ms x 0.825 s).
    fresh.push_back(Access::pressureHistory(lib).back());
    ASSERT_DOUBLE_EQ(fresh.back(), 100000.0 / (1.65 * (1 + call)));
    double expected = fresh.back();
    if (c.firstAveragedCall != 0 && call >= c.firstAveragedCall) {
      double sum = 0.0;
      for (int k = 0; k < c.count; ++k) sum = sum + fresh[fresh.size() - 1 - k];
      expected = sum / c.count;
    }
    ASSERT_EQ(lib.getPressureIndex(), expected) << "call " << call;
    ASSERT_LE(Access::pressureHistory(lib).size(), 10u);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, AveragingTest, ::testing::ValuesIn(kAveragingCases));

TEST(AveragingTest, CarriedValuesEnterTheAverageAndANewCountActsAtOnce) {
  MathLib lib(250, 1500, 3);
  lib.set_pressure_average(2);
  Access::rrHistory(lib) = {801.0, 803.0, 1400.0};
  Access::updatePressureIndex(lib);
  const double first = lib.getPressureIndex();
  Access::rrHistory(lib) = {800.0, 800.0, 800.0};  // no range: the value is carried
  Access::updatePressureIndex(lib);
  EXPECT_EQ(lib.getPressureIndex(), (first + first) / 2.0);
  EXPECT_EQ(Access::pressureHistory(lib), (std::vector<double>{first, first}));

  lib.set_pressure_average(1);
  Access::rrHistory(lib) = {801.0, 805.0, 1400.0};
  Access::updatePressureIndex(lib);
  EXPECT_EQ(lib.getPressureIndex(), Access::pressureHistory(lib).back());
}

}  // namespace
