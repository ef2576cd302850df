// Reference-peak statistics, the peak finders and the training phase.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/tavrin_math_testing.h"
#include "support/case_name.h"

namespace {

using QVMath::Tavrin::MathLib;
using QVMath::Tavrin::maxpoints;
using Access = QVMath::Tavrin::MathLibTestAccess;

// Copies the peak indices in list order, so an EXPECT_EQ on the result checks their order as well
// as which peaks are left.
std::vector<int> Indices(const std::vector<maxpoints>& peaks) {
  std::vector<int> out;
  for (const maxpoints& p : peaks) out.push_back(p.index);
  return out;
}

// The peak values in list order; the callers compare them exactly, not within a tolerance.
std::vector<double> Values(const std::vector<maxpoints>& peaks) {
  std::vector<double> out;
  for (const maxpoints& p : peaks) out.push_back(p.value);
  return out;
}

// ---- updateParameters --------------------------------------------------------------

struct MergeCase {
  int samplingRate;
  int distance;
  // True when updateParameters is expected to fold the close pair into one peak, leaving three of
  // the four.
  bool merges;
};

// Each rate's pair sits either side of rate / 4 in integer division: at 250 Hz that is 62, so
// peaks 61 apart merge and 62 apart do not; the edge is 125 at 500 Hz and 250 at 1000 Hz.
const MergeCase kMergeCases[] = {
    {250, 61, true},   {250, 62, false},  {500, 124, true},
    {500, 125, false}, {1000, 249, true}, {1000, 250, false},
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, MergesPeaksCloserThanAQuarterSecond) {
  const MergeCase& c = GetParam();
  MathLib lib(c.samplingRate, 6 * c.samplingRate, 10);
  Access::inTraining(lib) = true;
  // Only the first two peaks can be close; 5000 and 9000 stay far from each other and from the
  // pair at every rate.
  Access::refPeaks(lib) = {{1000, 1.0}, {1000 + c.distance, 2.0}, {5000, 3.0}, {9000, 4.0}};
  Access::updateParameters(lib);
  EXPECT_EQ(Access::refPeaks(lib).size(), c.merges ? 3u : 4u);
}

INSTANTIATE_TEST_SUITE_P(Rates, MergeTest, ::testing::ValuesIn(kMergeCases));

// One row for updateParameters: the peak list going in, the indices and R-peak count expected out,
// and the statistics that follow from the kept peaks.
struct StatisticsCase {
  const char* name;
  bool inTraining;
  std::vector<maxpoints> peaks;
  size_t rPeaks;  // R peaks before the call
  std::vector<int> keptIndices;
  size_t keptRPeaks;
  double meanValue, sdValue, meanInterval, sdInterval, heartRate;
};

// clang-format off
const StatisticsCase kStatisticsCases[] = {
    {"one_peak", false, {{100, 5.0}}, 1, {100}, 1, 0.0, 0.0, 0.0, 0.0, 0.0},
    {"population_form", true, {{0, 1.0}, {250, 2.0}, {500, 3.0}}, 0, {0, 250, 500}, 0,
     2.0, std::sqrt(2.0 / 3.0), 250.0, 0.0, 60.0},
    {"equal_values_erase_the_earlier", true, {{0, 4.0}, {30, 4.0}, {300, 4.0}, {600, 4.0}}, 0,
     {30, 300, 600}, 0, 4.0, 0.0, 285.0, 15.0, 60.0 * (250.0 / 285.0)},
    // 0 and 50 merge (5 < 9: 0 goes); the survivor 50 is not compared with 100.
    {"survivor_not_compared_again", true, {{0, 5.0}, {50, 9.0}, {100, 7.0}, {400, 8.0}}, 0,
     {50, 100, 400}, 0, 8.0, std::sqrt(2.0 / 3.0), 175.0, 125.0, 60.0 * (250.0 / 175.0)},
    {"detection_slides_without_merge", false,
     {{0, 1.0}, {250, 1.0}, {500, 1.0}, {750, 1.0}, {1000, 1.0}, {1250, 1.0}}, 6,
     {250, 500, 750, 1000, 1250}, 6, 1.0, 0.0, 250.0, 0.0, 60.0},
    {"detection_larger_new_peak_replaces_previous", false,
     {{0, 1.0}, {250, 1.0}, {500, 1.0}, {750, 1.0}, {1000, 1.0}, {1040, 2.0}}, 6,
     {0, 250, 500, 750, 1040}, 5, 1.2, 0.4, 260.0, 17.320508075688775, 60.0 * (250.0 / 260.0)},
    {"detection_smaller_new_peak_goes", false,
     {{0, 1.0}, {250, 1.0}, {500, 1.0}, {750, 1.0}, {1000, 3.0}, {1040, 2.0}}, 6,
     {0, 250, 500, 750, 1000}, 5, 1.4, 0.8, 250.0, 0.0, 60.0},
};
// clang-format on

class StatisticsTest : public ::testing::TestWithParam<StatisticsCase> {};

// At 250 Hz the merge distance is 62 samples: the close pairs in the rows (30, 50 and 40 apart)
// fall inside it, and the 250-sample steps fall outside.
TEST_P(StatisticsTest, MergesSlidesAndRecomputes) {
  const StatisticsCase& c = GetParam();
  MathLib lib(250, 1500, 10);
  Access::inTraining(lib) = c.inTraining;
  Access::refPeaks(lib) = c.peaks;
  // The R-peak entries are placeholders: only their count is checked. In the detection rows it
  // drops by one when a new close peak meets the previous one.
  Access::rPeaks(lib).assign(c.rPeaks, maxpoints{7, 7.0});
  Access::updateParameters(lib);
  EXPECT_EQ(Indices(Access::refPeaks(lib)), c.keptIndices);
  EXPECT_EQ(Access::rPeaks(lib).size(), c.keptRPeaks);
  EXPECT_DOUBLE_EQ(Access::meanPeakValue(lib), c.meanValue);
  // Population form: values 1, 2 and 3 give squared deviations 1, 0 and 1 over 3, hence sqrt(2/3)
  // rather than the sample form's 1.
  EXPECT_DOUBLE_EQ(Access::sdPeakValue(lib), c.sdValue);
  EXPECT_DOUBLE_EQ(Access::meanPeakInterval(lib), c.meanInterval);
  EXPECT_DOUBLE_EQ(Access::sdPeakInterval(lib), c.sdInterval);
  // The rows give 60 * 250 / meanInterval, so 250-sample intervals give 60. A single peak has no
  // interval and gives 0.
  EXPECT_DOUBLE_EQ(lib.getHR(), c.heartRate);
}

INSTANTIATE_TEST_SUITE_P(Cases, StatisticsTest, ::testing::ValuesIn(kStatisticsCases),
                         tavrin_test::CaseName());

TEST(StatisticsTest, SumsInListOrder) {
  MathLib lib(250, 1500, 10);
  Access::inTraining(lib) = true;
  // Peaks 100 apart exceed the 62-sample merge distance, so all four values reach the mean.
  Access::refPeaks(lib) = {{0, 1e16}, {100, 1.0}, {200, 1.0}, {300, -1e16}};
  Access::updateParameters(lib);
  // ((1e16 + 1) + 1) - 1e16 in list order is 0; any other order may give 2.
  const double sum = ((1e16 + 1.0) + 1.0) + -1e16;
  EXPECT_EQ(Access::meanPeakValue(lib), sum / 4.0);
}

// ---- Peak finders ---------------------------------------------------------------------

struct FinderCase {
  // The expected index from each finder. 0 is also what a start of 0 or below and an empty range
  // return.
  const char* name;
  int start, end;
  int maxResult, minResult, absResult;
};

// Samples: index 3 holds 2100, 4 holds -2100, 5 to 7 hold 900, -900, 900,
// 8 holds 2300 (beyond the limit 2200), 9 holds 1999; 10 and 11 (2150 and
// -2150) lie at and after the processing position 10.
const FinderCase kFinderCases[] = {
    {"start_zero_searches_nothing", 0, 12, 0, 0, 0},
    {"negative_start", -5, 12, 0, 0, 0},
    {"whole_range", 1, 12, 3, 4, 9},
    {"end_not_above_start", 5, 5, 0, 0, 0},
    {"first_of_equal_values", 5, 8, 5, 6, 5},
    {"end_lowered_to_the_position", 5, 100, 9, 6, 9},
};

class FinderTest : public ::testing::TestWithParam<FinderCase> {};

TEST_P(FinderTest, FindsTheFirstExtremeWithinLimits) {
  const FinderCase& c = GetParam();
  MathLib lib(250, 1500, 10);
  // The processing position caps every search: samples at and after index 10 are never chosen,
  // even with end 100.
  Access::windowPos(lib) = 10;
  const std::vector<double> samples = {0.0,    10.0,  -10.0,  2100.0, -2100.0, 900.0,
                                       -900.0, 900.0, 2300.0, 1999.0, 2150.0,  -2150.0};
  EXPECT_EQ(Access::find_max_peak_ind(lib, samples, c.start, c.end, 2200), c.maxResult);
  EXPECT_EQ(Access::find_min_peak_ind(lib, samples, c.start, c.end, 2200), c.minResult);
  // The magnitude search takes no limit argument, yet in the whole_range row it skips 2100, -2100
  // and 2300 and picks 1999 at index 9.
  EXPECT_EQ(Access::find_abs_peak_ind(lib, samples, c.start, c.end), c.absResult);
}

INSTANTIATE_TEST_SUITE_P(Windows, FinderTest, ::testing::ValuesIn(kFinderCases),
                         tavrin_test::CaseName());

// ---- Training ---------------------------------------------------------------------------

// A 250 Hz analyser at its training step, with integrated peaks of given
// values in the middle of half-second segments and a raw bump beside each.
class TrainingTest : public ::testing::Test {
 protected:
  // At 250 Hz the 1500-sample window holds twelve half-second segments of 125 samples. rawData is
  // longer by 100 zero samples.
  TrainingTest() : lib(250, 1500, 10) {
    Access::windowPos(lib) = 1500;
    Access::rawData(lib).assign(1600, 0.0);
    Access::integrData(lib).assign(1500, 0.0);
  }

  // 60 samples into each 125-sample segment: segment 3 peaks at 435 and segment 10 at 1310.
  static int PeakIndex(int segment) { return segment * 125 + 60; }

  // The raw sample sits at the same index as the integrated peak. The default of 500 passes the
  // amplitude gate.
  void AddPeak(int segment, double integrated, double raw = 500.0) {
    const int at = PeakIndex(segment);
    Access::integrData(lib)[at] = integrated;
    Access::rawData(lib)[at] = raw;
  }

  // An R wave beside a reference peak: a trough, then a crest (or the other
  // way round), within a tenth of a second.
  void AddWave(int segment, double first, double second) {
    const int at = PeakIndex(segment);
    Access::rawData(lib)[at - 5] = first;
    Access::rawData(lib)[at + 5] = second;
  }

  MathLib lib;
};

// With every sample zero, no peak passes the gate, so training stays on and no R peak is set.
TEST_F(TrainingTest, ZerosGiveNoReferencePeakAndStopEarly) {
  Access::trainingPhase(lib);
  EXPECT_TRUE(Access::refPeaks(lib).empty());
  EXPECT_TRUE(Access::inTraining(lib));
  EXPECT_TRUE(Access::rPeaks(lib).empty());
}

TEST_F(TrainingTest, AmplitudeGateIsStrictAtBothEnds) {
  AddPeak(1, 5.0, 20.0);     // fails: not above 20
  AddPeak(2, 5.0, 20.5);     // passes
  AddPeak(3, 5.0, 1999.0);   // passes
  AddPeak(4, 5.0, 2000.0);   // never chosen by the magnitude search: gate sees 0
  AddPeak(5, 5.0, -1500.0);  // magnitudes count
  Access::trainingPhase(lib);
  // Segments 1 to 5 put peaks at 185, 310, 435, 560 and 685. Raw values 20 and 2000 fail, while
  // 20.5, 1999 and -1500 pass.
  EXPECT_EQ(Indices(Access::refPeaks(lib)), (std::vector<int>{310, 435, 685}));
  // Three peaks: training stops before the statistics.
  EXPECT_TRUE(Access::inTraining(lib));
}

// The values 10, 1, 1, 10, 10 average 32 / 5 = 6.4. Erasing the first weak 1 moves the second into
// its slot, and the loop goes on past that slot, so the second 1 stays.
TEST_F(TrainingTest, WeakPeakRemovalSkipsTheEntryThatMovesUp) {
  const double values[] = {10.0, 1.0, 1.0, 10.0, 10.0};
  for (int k = 0; k < 5; ++k) AddPeak(2 * k + 1, values[k]);
  Access::trainingPhase(lib);
  EXPECT_EQ(Values(Access::refPeaks(lib)), (std::vector<double>{10.0, 1.0, 10.0, 10.0}));
  EXPECT_EQ(Access::meanPeakValue(lib), 6.4);  // not recomputed after the removal
  EXPECT_FALSE(Access::inTraining(lib));
  EXPECT_EQ(Access::rPeaks(lib).size(), 4u);
}

// Four peaks finish training where three did not, and only one of the three weak 1s is erased.
TEST_F(TrainingTest, WeakPeakRemovalKeepsThreePeaks) {
  const double values[] = {10.0, 1.0, 1.0, 1.0};
  for (int k = 0; k < 4; ++k) AddPeak(2 * k + 1, values[k]);
  Access::trainingPhase(lib);
  EXPECT_EQ(Values(Access::refPeaks(lib)), (std::vector<double>{10.0, 1.0, 1.0}));
  EXPECT_FALSE(Access::inTraining(lib));
}

TEST_F(TrainingTest, ElevenPeaksGiveElevenRPeaksAndKeepTheNewestEight) {
  // Segments 0 to 10 give peaks from index 60 to 1310, with integrated values 10 to 20.
  for (int k = 0; k < 11; ++k) AddPeak(k, 10.0 + k);
  // Segment 0's peak at 60 searches from 35: it passes the gate.
  Access::trainingPhase(lib);
  EXPECT_EQ(Access::rPeaks(lib).size(), 11u);
  ASSERT_EQ(Access::refPeaks(lib).size(), 8u);
  // Eight of the eleven are kept: segments 0 to 2 drop out, so the oldest kept peak is segment 3
  // at index 435.
  EXPECT_EQ(Access::refPeaks(lib).front().index, PeakIndex(3));
  EXPECT_EQ(Access::lastRpeakPos(lib), static_cast<double>(PeakIndex(10)));
  EXPECT_EQ(Access::lastRpeakIndex(lib), PeakIndex(10));
  // The mean integrated value over the eight kept peaks.
  double sum = 0.0;
  // The values 13 to 20 sum to 132, so the expected mean is 16.5, which a double holds exactly.
  for (int k = 3; k < 11; ++k) sum = sum + (10.0 + k);
  EXPECT_EQ(Access::meanXIntegrVal(lib), sum / 8.0);
  EXPECT_FALSE(Access::inverted(lib));
}

struct PolarityCase {
  const char* name;
  // Raw values 5 samples before and 5 samples after each of the three newest
  // peaks (newest last).
  double before[3];
  double after[3];
  bool inverted;
};

// A peak votes inverted when its trough comes first and is deeper than the crest after it, and two
// of the three newest votes are enough. In the maxima_larger row the troughs are shallower, and in
// the one_minimum row only one peak votes, so both stay upright.
const PolarityCase kPolarityCases[] = {
    {"upright", {-100, -100, -100}, {900, 900, 900}, false},
    {"all_minimum_first_and_deeper", {-900, -900, -900}, {100, 100, 100}, true},
    {"two_minimum_first_and_deeper", {-900, -900, 900}, {100, 100, -100}, true},
    {"two_minimum_first_but_maxima_larger", {-300, -300, 900}, {600, 600, -100}, false},
    {"one_minimum_first", {-900, 100, 100}, {100, -900, -900}, false},
};

class PolarityTest : public TrainingTest, public ::testing::WithParamInterface<PolarityCase> {};

TEST_P(PolarityTest, VotesOverTheThreeNewestPeaks) {
  const PolarityCase& c = GetParam();
  // With a raw value of 0 at the peak itself, the wave samples five either side are the only
  // non-zero raw values near it.
  for (int k = 0; k < 5; ++k) AddPeak(2 * k + 1, 10.0, 0.0);
  for (int k = 0; k < 5; ++k) {
    // The first two peaks get an upright wave; the last three get the case's.
    const int wave = k - 2;
    AddWave(2 * k + 1, wave < 0 ? -100.0 : c.before[wave], wave < 0 ? 900.0 : c.after[wave]);
  }
  Access::trainingPhase(lib);
  ASSERT_EQ(Access::refPeaks(lib).size(), 5u);
  EXPECT_EQ(Access::inverted(lib), c.inverted);
  // The first R peaks are minima when inverted, maxima otherwise.
  for (const maxpoints& r : Access::rPeaks(lib)) {
    // Each R peak carries the raw sample at its index, so its sign shows which extreme was taken.
    EXPECT_EQ(r.value, Access::rawData(lib)[r.index]);
    if (c.inverted) {
      EXPECT_LT(r.value, 0.0);
    } else {
      EXPECT_GT(r.value, 0.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Votes, PolarityTest, ::testing::ValuesIn(kPolarityCases),
                         tavrin_test::CaseName());

// An inverted state set beforehand is kept even though all five waves are upright, and the last R
// peak takes the -100 trough rather than the 900 crest.
TEST_F(TrainingTest, InvertedOnceStaysInvertedThroughAnUprightTraining) {
  Access::inverted(lib) = true;
  for (int k = 0; k < 5; ++k) {
    AddPeak(2 * k + 1, 10.0, 0.0);
    AddWave(2 * k + 1, -100.0, 900.0);
  }
  Access::trainingPhase(lib);
  EXPECT_TRUE(Access::inverted(lib));
  EXPECT_EQ(Access::rPeaks(lib).back().value, -100.0);
}

}  // namespace
