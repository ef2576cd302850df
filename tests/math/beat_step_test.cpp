// The beat detection step: candidate scores, polarity rule, gates, R-peak
// search, missed beats, RR series and its outliers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "math/tavrin_math_testing.h"
#include "support/analyser_host.h"
#include "support/case_name.h"
#include "support/sample_arrays.h"
#include "support/synthetic_beats.h"

namespace {

using QVMath::Tavrin::MathLib;
using QVMath::Tavrin::maxpoints;
using Access = QVMath::Tavrin::MathLibTestAccess;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TimingCase {
  double x;
  double weight;
};

// clang-format off
const TimingCase kTimingCases[] = {
    {-1.0, -8.0},          {0.0, -8.0},  {0.4, -8.0},   {std::nextafter(0.4, 1.0), -10.2},
    {0.9, -10.2},          {std::nextafter(0.9, 1.0), -8.0},
    {std::nextafter(1.15, 0.0), -8.0},   {1.15, -3.8},  {1.45, -1.8},
    {1.85, -0.8},          {std::nextafter(2.0, 0.0), -0.8},
    {2.0, 0.0},            {7.0, 0.0},   {kNaN, 0.0},
};
// clang-format on

class TimingWeightTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(TimingWeightTest, StepsAtItsBounds) {
  EXPECT_EQ(Access::funcG(GetParam().x), GetParam().weight);
}

INSTANTIATE_TEST_SUITE_P(Bounds, TimingWeightTest, ::testing::ValuesIn(kTimingCases));

// The score of sample l: (1 + (T + Q)) * (v^-2 * G), with v the integrated
// value at l, T = 10 |P + (M - l)| / sdInterval the timing term, Q =
// 15 |meanValue - v| / sdValue the amplitude term and G the timing weight of
// x = (l - P) / M, for the last R position P and the mean interval M.
// Integrated values 0, 3, 5, 2; mean value 4, deviations 0.3 (interval) and
// 0.7 (value). The expected scores were worked by hand, as fractions.
struct ScoreCase {
  const char* name;
  int l;
  double lastRpeakPos, meanPeakInterval;
  double score;
};

const ScoreCase kScoreCases[] = {
    // x = 0.25, G = -8: T = 50, Q = 150/7; score = -1352/21.
    {"early", 1, 0.5, 2.0, -64.38095238095238},
    // x = 5/12, G = -10.2: T = 70/3, Q = 150/7; score = -16337/315.
    {"too_soon", 1, 0.5, 1.2, -51.86349206349206},
    // x = 1, G = -8: T = 0, Q = 300/7; score = -614/7.
    {"on_time", 3, 0.5, 2.5, -87.71428571428571},
    // x = 1.25, G = -3.8: T = 10, Q = 150/7; score = -4313/875.
    {"a_little_late", 2, 0.5, 1.2, -4.929142857142857},
    // x = 5/3, G = -1.8: T = 100/3, Q = 300/7; score = -4863/140.
    {"late", 3, 0.5, 1.5, -34.73571428571429},
    // x = 25/13, G = -0.8: T = 40, Q = 300/7; score = -587/35.
    {"very_late", 3, 0.5, 1.3, -16.771428571428572},
    // x = 3, G = 0: two intervals and more after the last beat score 0.
    {"two_intervals_on", 2, 0.5, 0.5, 0.0},
};

void PrintTo(const ScoreCase& c, std::ostream* out) { *out << c.name; }

class ScoreTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreTest, MatchesTheWorkedScore) {
  const ScoreCase& c = GetParam();
  MathLib lib(250, 1500, 10);
  const double integrated[] = {0.0, 3.0, 5.0, 2.0};
  Access::integrData(lib).assign(4, 0.0);
  for (int k = 0; k < 4; ++k) Access::integrData(lib)[k] = integrated[k];
  Access::lastRpeakPos(lib) = c.lastRpeakPos;
  Access::meanPeakInterval(lib) = c.meanPeakInterval;
  Access::meanPeakValue(lib) = 4.0;
  Access::sdPeakInterval(lib) = 0.3;
  Access::sdPeakValue(lib) = 0.7;
  EXPECT_DOUBLE_EQ(Access::funcF(lib, c.l), c.score);
}

INSTANTIATE_TEST_SUITE_P(Samples, ScoreTest, ::testing::ValuesIn(kScoreCases),
                         tavrin_test::CaseName());

struct PeakSearchCase {
  const char* name;
  int from, to, threshold;
  bool positive;
  int result;
};

// Samples 0..9: 0, 600, 700, 2600, 700, -600, -700, -2600, -700, 300; the
// processing position is 9.
const PeakSearchCase kPeakSearchCases[] = {
    {"starts_at_zero", 0, 9, 100, true, 0},
    {"starts_before_zero", -4, 9, 100, true, 0},
    {"first_of_equal_maxima_below_2500", 1, 9, 100, true, 2},
    {"threshold_excludes_all", 1, 9, 700, true, 0},
    {"first_of_equal_minima_above_minus_2500", 1, 9, -100, false, 6},
    {"negative_threshold_excludes_all", 1, 9, -700, false, 0},
    {"end_lowered_to_the_position", 9, 10, 100, true, 0},
};

class PeakSearchTest : public ::testing::TestWithParam<PeakSearchCase> {};

TEST_P(PeakSearchTest, FindsTheRPeakInItsWindow) {
  const PeakSearchCase& c = GetParam();
  MathLib lib(250, 1500, 10);
  Access::windowPos(lib) = 9;
  const std::vector<double> samples = {0, 600, 700, 2600, 700, -600, -700, -2600, -700, 300};
  EXPECT_EQ(Access::find_max_peak(lib, samples, c.from, c.to, c.threshold, c.positive), c.result);
}

INSTANTIATE_TEST_SUITE_P(Windows, PeakSearchTest, ::testing::ValuesIn(kPeakSearchCases),
                         tavrin_test::CaseName());

// A 250 Hz analyser right before a detection step whose hop starts at s.
// The derivative holds 27 in the 26 entries before s and the hop filters
// zeros, so the hop's integrated values are 26, 25, ..., 2 (exactly). Five
// reference peaks lie 200 samples apart, the last one at L = s - gap, and a
// raw R wave of 1000 uV sits 10 samples before s. The last R peak lies five
// mean intervals back, so every score is 0 and the earliest sample wins.
// A hop is scored two samples at a time: every score must equal funcF's for
// its sample, whatever the other lane holds (NaN, infinities, zero, values
// whose pow(v, -2) the C library decides), for hops of 25, 50 and 100.
TEST(ScoreTest, AHopScoresEverySampleAsFuncFDoes) {
  const double kInf = std::numeric_limits<double>::infinity();
  const double special[] = {0.0, kNaN, kInf, -kInf, 1e-300, 4.0, 5e-324, 1e200, -3.0};
  for (int rate : {250, 500, 1000}) {
    SCOPED_TRACE(rate);
    MathLib lib(rate, 6 * rate, 10);
    const int hop = rate / 10;
    const int s = 300;
    std::mt19937_64 random(static_cast<unsigned>(rate));
    std::uniform_real_distribution<double> exponent(-3.0, 8.0);
    auto& integr = Access::integrData(lib);
    integr.assign(static_cast<size_t>(s + hop), 0.0);
    for (int i = s; i < s + hop; ++i) integr[i] = std::pow(10.0, exponent(random));
    for (size_t k = 0; k < std::size(special); ++k) integr[s + 3 * k + 1] = special[k];
    Access::lastRpeakPos(lib) = s - 0.6 * hop;
    Access::meanPeakInterval(lib) = 1.3 * hop;
    Access::meanPeakValue(lib) = 2.5e4;
    Access::sdPeakInterval(lib) = 0.2 * hop;
    Access::sdPeakValue(lib) = 7e3;
    const int best = Access::scoreHop(lib, s);
    const auto& scores = Access::scores(lib);
    ASSERT_EQ(scores.size(), static_cast<size_t>(hop));
    int expectedBest = 0;
    for (int k = 0; k < hop; ++k) {
      const double expected = Access::funcF(lib, s + k);
      const bool same = std::isnan(expected) ? std::isnan(scores[k])
                                             : scores[k] == expected && std::signbit(scores[k]) ==
                                                                            std::signbit(expected);
      EXPECT_TRUE(same) << k << ": " << scores[k] << " for " << expected;
      if (Access::funcF(lib, s + expectedBest) < expected) expectedBest = k;
    }
    EXPECT_EQ(best, expectedBest);
  }
}

class BeatStepTest : public ::testing::Test {
 protected:
  static constexpr int kLast = 2000;
  static constexpr double kLastR = kLast - 1000.0;

  BeatStepTest() : lib(250, 1500, 10) { lib.initFilter(); }

  void Prepare(int gap) {
    s = kLast + gap;
    auto& raw = Access::rawData(lib);
    raw.assign(static_cast<size_t>(s + 200), 0.0);
    raw[s - 10] = 1000.0;
    Access::filteredData(lib).assign(static_cast<size_t>(s), 0.0);
    Access::derivData(lib).assign(static_cast<size_t>(s), 0.0);
    for (int i = s - 26; i < s; ++i) Access::derivData(lib)[i] = 27.0;
    Access::integrData(lib).assign(static_cast<size_t>(s), 0.0);
    Access::windowPos(lib) = s + 25;
    Access::lastSampleIndex(lib) = static_cast<int>(raw.size()) - 1;
    Access::trained(lib) = true;
    Access::refPeaks(lib).clear();
    Access::rPeaks(lib).clear();
    for (int k = 4; k >= 0; --k) {
      Access::refPeaks(lib).push_back({kLast - 200 * k, 26.0});
      Access::rPeaks(lib).push_back({kLast - 200 * k - 10, 1000.0});
    }
    Access::meanPeakValue(lib) = 26.0;
    Access::meanPeakInterval(lib) = 200.0;
    Access::sdPeakValue(lib) = 1.0;
    Access::sdPeakInterval(lib) = 1e6;  // timing barely counts
    Access::meanXIntegrVal(lib) = 26.0;
    Access::lastRpeakPos(lib) = kLastR;
    Access::lastRpeakIndex(lib) = kLast;
  }

  void Step() { Access::processWindow(lib); }

  bool Accepted() const { return lib.RR_detected(); }
  int Candidate() { return Access::refPeaks(lib).back().index; }

  MathLib lib;
  int s = 0;
};

TEST_F(BeatStepTest, AcceptsTheBestCandidateAndMeasuresItsInterval) {
  Prepare(280);
  Step();
  ASSERT_TRUE(Accepted());
  EXPECT_EQ(Candidate(), s);
  EXPECT_EQ(Access::refPeaks(lib).back().value, 26.0);
  EXPECT_EQ(Access::newRpeakPos(lib), s - 10);
  EXPECT_EQ(lib.getRR_interval(), 4.0 * ((s - 10) - kLastR));
  EXPECT_EQ(Access::previousRR(lib), lib.getRR_interval());
  EXPECT_EQ(Access::rrHistory(lib), std::vector<double>{lib.getRR_interval()});
  EXPECT_EQ(lib.get_last_Rpeak_ind(), s - 10.0);
  EXPECT_EQ(Access::lastRpeakPos(lib), s - 10.0);
  EXPECT_EQ(Access::rPeaks(lib).back().index, s - 10);
  EXPECT_EQ(Access::scores(lib).size(), 25u);
  EXPECT_EQ(Access::integrData(lib).size(), static_cast<size_t>(s + 25));
  EXPECT_EQ(Access::integrData(lib)[s + 24], 2.0);
}

TEST_F(BeatStepTest, TheLastRPeakIndexCountsDroppedSamplesIn64Bits) {
  Prepare(280);
  // Thirty days at 1000 Hz have gone through the buffer since training.
  const std::int64_t dropped = std::int64_t{30} * 24 * 3600 * 1000;
  Access::samplesDropped(lib) = dropped;
  Step();
  ASSERT_TRUE(Accepted());
  EXPECT_EQ(lib.get_last_Rpeak_ind(), static_cast<double>(dropped + (s - 10)));
}

struct GateCase {
  const char* name;
  int gap;
  double meanPeakValue;
  bool accepted;
};

const GateCase kGateCases[] = {
    {"value_exactly_a_third_of_the_mean", 280, 78.0, false},
    {"value_above_a_third", 280, 77.9, true},
    {"value_exactly_five_means", 280, 5.2, false},  // 5 x 5.2 rounds to exactly 26
    {"value_below_five_means", 280, 5.21, true},
    {"not_beyond_refractory", 140, 26.0, false},
    {"just_beyond_refractory", 141, 26.0, true},
    {"mean_value_not_a_number", 280, kNaN, false},
};

class GateTest : public BeatStepTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateTest, RejectsWithoutChangingAnythingButTheSignals) {
  const GateCase& c = GetParam();
  Prepare(c.gap);
  Access::meanPeakValue(lib) = c.meanPeakValue;
  const auto refPeaks = Access::refPeaks(lib);
  Step();
  EXPECT_EQ(Accepted(), c.accepted);
  if (!c.accepted) {
    EXPECT_EQ(Access::refPeaks(lib).size(), refPeaks.size());
    EXPECT_EQ(Access::refPeaks(lib).back().index, refPeaks.back().index);
    EXPECT_EQ(Access::rPeaks(lib).size(), 5u);
    EXPECT_EQ(lib.getRR_interval(), 0.0);
    EXPECT_EQ(Access::integrData(lib).size(), static_cast<size_t>(s + 25));
  }
}

INSTANTIATE_TEST_SUITE_P(Gates, GateTest, ::testing::ValuesIn(kGateCases), tavrin_test::CaseName());

struct PolarityRuleCase {
  const char* name;
  bool inverted;
  int negativeLeaders;  // the first hop samples whose raw value is negative
  int candidateOffset;
};

const PolarityRuleCase kPolarityRuleCases[] = {
    {"upright_skips_three_negative", false, 3, 3},
    {"upright_examines_the_last_one_left", false, 25, 24},
    {"inverted_keeps_the_best", true, 3, 0},
};

class PolarityRuleTest : public BeatStepTest,
                         public ::testing::WithParamInterface<PolarityRuleCase> {};

TEST_P(PolarityRuleTest, PassesOverNegativeSamplesOnlyForUprightWaves) {
  const PolarityRuleCase& c = GetParam();
  Prepare(280);
  Access::inverted(lib) = c.inverted;
  for (int k = 0; k < c.negativeLeaders; ++k) Access::rawData(lib)[s + k] = -5.0;
  // Every hop value (26 down to 2) passes the amplitude gates.
  Access::meanPeakValue(lib) = 5.5;
  Step();
  const int expectedCandidate = s + c.candidateOffset;
  // The R-peak search (positive, threshold 500) still finds the wave at s - 10.
  ASSERT_TRUE(Accepted());
  EXPECT_EQ(Candidate(), expectedCandidate);
}

INSTANTIATE_TEST_SUITE_P(Rules, PolarityRuleTest, ::testing::ValuesIn(kPolarityRuleCases),
                         tavrin_test::CaseName());

// The rule as stated: reject the best while it lies on a negative sample and
// more than one candidate is left; the best is found by a scan in sample
// order in which only a strictly greater score replaces the best so far.
int LiteralUprightCandidate(const std::vector<double>& scores, const std::vector<double>& raw) {
  std::vector<bool> rejected(scores.size(), false);
  auto best = [&] {
    int chosen = -1;
    for (int k = 0; k < static_cast<int>(scores.size()); ++k) {
      if (!rejected[k] && (chosen < 0 || scores[chosen] < scores[k])) chosen = k;
    }
    return chosen;
  };
  int c = best();
  for (size_t left = scores.size(); raw[c] < 0.0 && left > 1; --left) {
    rejected[c] = true;
    c = best();
  }
  return c;
}

TEST(UprightCandidateTest, MatchesTheRuleOnRandomHops) {
  std::mt19937 random(20261212);
  std::uniform_int_distribution<int> pick(0, 9);
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(trial);
    MathLib lib(250, 1500, 10);
    const int s = 100;
    Access::rawData(lib).assign(200, 0.0);
    std::vector<double> scores(25), raw(25);
    const bool withNaN = trial % 3 == 0;
    for (int k = 0; k < 25; ++k) {
      const int r = pick(random);
      // Few distinct values, so that ties are common; in some hops signed
      // zeros and infinities, which compare equal to their own kind.
      const double kEdgeValues[] = {0.0, -0.0, -std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::infinity(), -1.0};
      scores[k] = (withNaN && r == 0) ? kNaN
                  : trial % 5 == 2    ? kEdgeValues[r % 5]
                                      : -static_cast<double>(r % 5);
      raw[k] = (trial % 4 == 1 || pick(random) < 7) ? -1.0 : 1.0;  // some hops all negative
      Access::rawData(lib)[s + k] = raw[k];
    }
    Access::scores(lib) = scores;
    int best = 0;
    for (int k = 1; k < 25; ++k) {
      if (scores[best] < scores[k]) best = k;
    }
    if (!(raw[best] < 0.0)) continue;  // the rule is only asked for negative bests
    ASSERT_EQ(Access::uprightCandidate(lib, s, best), LiteralUprightCandidate(scores, raw));
  }
}

TEST_F(BeatStepTest, NoRPeakInTheWindowEndsTheStep) {
  Prepare(280);
  Access::rawData(lib)[s - 10] = 400.0;  // below half the mean R value
  Step();
  EXPECT_FALSE(Accepted());
  EXPECT_EQ(Access::rPeaks(lib).size(), 5u);
}

TEST_F(BeatStepTest, AnRThresholdOutsideTheIntRangeEndsTheStep) {
  Prepare(280);
  for (maxpoints& r : Access::rPeaks(lib)) r.value = 1e12;
  Step();
  EXPECT_FALSE(Accepted());
  for (maxpoints& r : Access::rPeaks(lib)) r.value = kNaN;
  Step();
  EXPECT_FALSE(Accepted());
}

struct MissedBeatCase {
  int gap;
  std::vector<int> inserted;
};

// clang-format off
const MissedBeatCase kMissedBeatCases[] = {
    {300, {}},
    {301, {2200}},
    {450, {2200}},
    {500, {2200, 2400}},
    {699, {2200, 2400}},
    {700, {2200, 2400, 2600}},
};
// clang-format on

class MissedBeatTest : public BeatStepTest, public ::testing::WithParamInterface<MissedBeatCase> {};

TEST_P(MissedBeatTest, InsertsBeatsAtWholeMeanIntervals) {
  const MissedBeatCase& c = GetParam();
  Prepare(c.gap);
  Step();
  ASSERT_TRUE(Accepted());
  const size_t n = c.inserted.size();
  const auto& rPeaks = Access::rPeaks(lib);
  ASSERT_EQ(rPeaks.size(), 5u + n + 1u);
  for (size_t m = 0; m < n; ++m) {
    EXPECT_EQ(rPeaks[5 + m].index, c.inserted[m]);
    EXPECT_EQ(rPeaks[5 + m].value, 1000.0);
  }
  // Each inserted beat drops the oldest reference peak; the new one slides out
  // one more. The inserted ones carry the training's mean integrated value.
  const auto& refPeaks = Access::refPeaks(lib);
  ASSERT_EQ(refPeaks.size(), 5u);
  EXPECT_EQ(refPeaks.back().index, s);
  for (size_t m = 0; m < n && m < 4; ++m) {
    EXPECT_EQ(refPeaks[refPeaks.size() - 1 - n + m].index, c.inserted[m]);
  }
  // The interval runs from the last inserted beat.
  const double from = kLastR + 200.0 * static_cast<double>(n);
  EXPECT_EQ(lib.getRR_interval(), 4.0 * ((s - 10) - from));
  EXPECT_EQ(Access::rrHistory(lib).size(), 1u);
  EXPECT_EQ(lib.get_last_Rpeak_ind(), s - 10.0);
}

INSTANTIATE_TEST_SUITE_P(Gaps, MissedBeatTest, ::testing::ValuesIn(kMissedBeatCases));

TEST_F(BeatStepTest, AVeryLongGapKeepsOnlyTheNewestInsertedPeaks) {
  Prepare(280);
  // The last reference peak lies a million samples back: about 5000 missed
  // beats at 200 samples each.
  for (maxpoints& p : Access::refPeaks(lib)) p.index -= 1000000;
  const int last = Access::refPeaks(lib).back().index;
  const int missed = (s - last) / 200 - 1;
  ASSERT_EQ(missed, 5000);
  Step();
  ASSERT_TRUE(Accepted());
  EXPECT_EQ(Access::rPeaks(lib).size(), 64u);
  EXPECT_EQ(Access::rPeaks(lib)[62].index, last + 200 * missed);
  EXPECT_EQ(Access::refPeaks(lib).size(), 5u);
  EXPECT_EQ(Access::refPeaks(lib)[3].index, last + 200 * missed);
  // Every inserted beat moves the last R position by one mean interval.
  double position = kLastR;
  for (int m = 0; m < missed; ++m) position = position + 200.0;
  EXPECT_EQ(lib.getRR_interval(), 4.0 * ((s - 10) - position));
}

struct OutlierCase {
  const char* name;
  double previousRR;
  int rSamplesAfterLast;  // r - lastRpeakPos, in samples of 4 ms
  size_t seriesBefore;
  bool extrapolated;
};

const OutlierCase kOutlierCases[] = {
    {"jump_of_exactly_a_tenth", 1000.0, 275, 7, false},  // 1100 ms
    {"jump_above_a_tenth", 1000.0, 276, 7, true},        // 1104 ms
    {"short_series", 1000.0, 276, 6, false},
    {"no_previous_interval", 0.0, 276, 7, false},
};

class OutlierTest : public BeatStepTest, public ::testing::WithParamInterface<OutlierCase> {};

TEST_P(OutlierTest, ReplacesAnOutlierByTheTrendOnceTheSeriesIsLong) {
  const OutlierCase& c = GetParam();
  Prepare(280);
  // Scores now vary, but the first hop sample is still the best.
  Access::lastRpeakPos(lib) = (s - 10) - c.rSamplesAfterLast;
  Access::previousRR(lib) = c.previousRR;
  std::vector<double> series;
  for (size_t i = 0; i < c.seriesBefore; ++i)
    series.push_back(990.0 + 2.0 * static_cast<double>(i));
  Access::rrHistory(lib) = series;
  Step();
  ASSERT_TRUE(Accepted());
  const double measured = 4.0 * c.rSamplesAfterLast;
  EXPECT_EQ(lib.getRR_interval(), measured);
  EXPECT_EQ(Access::previousRR(lib), measured);
  const double last = series.empty() ? 0.0 : series.back();
  const double appended = c.extrapolated ? (last - series[series.size() - 2]) + last : measured;
  EXPECT_EQ(Access::rrHistory(lib).back(), appended);
}

INSTANTIATE_TEST_SUITE_P(Series, OutlierTest, ::testing::ValuesIn(kOutlierCases),
                         tavrin_test::CaseName());

TEST(HistogramTimingTest, FirstComputedAtTheBeatAfterTheSeriesIsFull) {
  const int n = 4;
  const auto ecg = tavrin_test::MakeSyntheticBeats(250, 40.0);
  tavrin_test::AnalyserPtr lib = tavrin_test::MakeAnalyser(250, 1500, n);
  MathLib& m = Access::Of(lib.get());
  std::vector<size_t> seriesAtBeat;
  const auto readSeries = [&](_TavrinMathLib*, std::int64_t) {
    if (m.RR_detected()) seriesAtBeat.push_back(Access::rrHistory(m).size());
  };
  const auto run = tavrin_test::RunHost(lib.get(), ecg.volts, 25, readSeries);
  ASSERT_GT(run.beats.size(), static_cast<size_t>(n));
  for (int k = 0; k <= n; ++k) {
    SCOPED_TRACE(testing::Message() << "beat " << k + 1);
    if (k < n) {
      EXPECT_EQ(run.beats[k].results.modeS, 0.0);
      EXPECT_EQ(seriesAtBeat[k], static_cast<size_t>(k + 1));
    } else {
      EXPECT_GT(run.beats[k].results.modeS, 0.0);
      EXPECT_EQ(seriesAtBeat[k], static_cast<size_t>(n));
    }
  }
}

}  // namespace
