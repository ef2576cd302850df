// The analyser under calls a careless or hostile host may make: samples far
// outside any ECG range, data windows anywhere in the int range, and the
// lifecycle calls in unusual orders. Whatever comes, the analyser reads
// nothing outside its buffers, keeps each call's work in proportion to its
// samples, and either goes on finding beats or says, with the corrupted-start
// flag, that it started over.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "math/tavrin_math_testing.h"
#include "support/analyser_host.h"
#include "support/case_name.h"
#include "support/synthetic_beats.h"

namespace {

using Access = QVMath::Tavrin::MathLibTestAccess;
using QVMath::Tavrin::MathLib;
using tavrin_test::AnalyserPtr;
using tavrin_test::MakeAnalyser;
using tavrin_test::MakeSyntheticBeats;
using tavrin_test::RunHost;

constexpr int kRate = 250;
constexpr size_t kHop = kRate / 10;

// ---- Hostile sample values -------------------------------------------------------

struct HostileCase {
  std::string name;
  double volts;
  size_t length;  // samples in a row, from 20 s on
  bool restarts;  // the signals cannot stay finite: detection must start over
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

std::vector<HostileCase> HostileCases() {
  struct Value {
    const char* name;
    double volts;
    bool restarts;
  };
  const Value values[] = {
      {"nan", std::numeric_limits<double>::quiet_NaN(), true},
      {"inf", std::numeric_limits<double>::infinity(), true},
      {"minus_inf", -std::numeric_limits<double>::infinity(), true},
      // Finite volts, infinite microvolts.
      {"max_double", std::numeric_limits<double>::max(), true},
      // Finite microvolts (1.7e308) that overflow in the filters.
      {"huge", 1.7e302, true},
      {"minus_huge", -1.7e302, true},
      // Filtered values near 1e200, whose squared derivative overflows.
      {"large", 1e200, true},
      // Everything stays finite: the filters ring for a while, then settle.
      {"big", 1e100, false},
      {"denormal", std::numeric_limits<double>::denorm_min(), false},
      {"zero", 0.0, false},
  };
  std::vector<HostileCase> cases;
  for (const Value& v : values) {
    for (const size_t length : {size_t{1}, size_t{25}, size_t{1000}}) {
      cases.push_back(
          {std::string(v.name) + "_x" + std::to_string(length), v.volts, length, v.restarts});
    }
  }
  return cases;
}

class HostileValues : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileValues, RestartWithTheFlagOrGoOnFindingBeats) {
  const HostileCase& c = GetParam();
  auto ecg = MakeSyntheticBeats(kRate, 150.0);
  const size_t from = 20 * kRate;
  for (size_t i = from; i < from + c.length; ++i) ecg.volts[i] = c.volts;

  AnalyserPtr lib = MakeAnalyser(kRate, 6 * kRate, 10);
  MathLib& m = Access::Of(lib.get());
  const std::vector<double> head(ecg.volts.begin(), ecg.volts.begin() + 100 * kRate);
  const std::vector<double> tail(ecg.volts.begin() + 100 * kRate, ecg.volts.end());
  RunHost(lib.get(), head, kHop);
  EXPECT_EQ(TavrinMathLibInitialSignalCorrupted(lib.get()), c.restarts);
  for (const auto* signal :
       {&Access::filteredData(m), &Access::derivData(m), &Access::integrData(m)}) {
    for (double x : *signal) ASSERT_TRUE(std::isfinite(x));
  }

  // Long after the hostile samples, beats come as before: about 35 in the
  // last 50 s, at the R waves (counted from the restart, if there was one).
  const auto beats = RunHost(lib.get(), tail, kHop).beats;
  EXPECT_GE(beats.size(), 30u);
  for (const auto& beat : beats) {
    EXPECT_TRUE(std::isfinite(beat.results.heartRateBpm));
    EXPECT_TRUE(std::isfinite(beat.results.rrMs));
    EXPECT_NEAR(beat.results.heartRateBpm, 72.0, 5.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, HostileValues, ::testing::ValuesIn(HostileCases()),
                         tavrin_test::CaseName());

// ---- Data windows anywhere in the int range ---------------------------------------

struct DataWindowCase {
  const char* name;
  int samplingRate;
  int dataWindow;
  bool findsBeats;  // a whole number of hops below the training window
};

const DataWindowCase kDataWindowCases[] = {
    {"int_min", kRate, INT_MIN, false},
    {"int_min_plus_15000", kRate, INT_MIN + 15000, false},
    {"minus_a_billion", kRate, -1000000000, true},
    {"minus_one", kRate, -1, false},
    {"zero", kRate, 0, true},
    {"training_window", kRate, 6 * kRate, true},
    {"int_max", kRate, INT_MAX, false},
    // The lowest whole number of hops below the training window that fits an
    // int: the position before the first step lies below INT_MIN.
    {"lowest_at_250_hz", 250, -2147483625, true},
    {"lowest_at_500_hz", 500, -2147483600, true},
    {"lowest_at_1000_hz", 1000, -2147483600, true},
    {"next_to_lowest_at_1000_hz", 1000, -2147483500, true},
};

class DataWindows : public ::testing::TestWithParam<DataWindowCase> {};

TEST_P(DataWindows, EachCallCostsWhatItsSamplesCost) {
  const DataWindowCase& c = GetParam();
  const auto ecg = MakeSyntheticBeats(c.samplingRate, 60.0);
  AnalyserPtr lib = MakeAnalyser(c.samplingRate, c.dataWindow, 10);
  const MathLib& m = Access::Of(lib.get());
  std::uint64_t before = Access::processingPasses(m);
  const auto countPasses = [&](_TavrinMathLib*, std::int64_t pushed) {
    // One pass per hop, one to pass over the idle positions, and one more
    // after a restart.
    EXPECT_LE(Access::processingPasses(m) - before, 4u) << "after " << pushed << " samples";
    before = Access::processingPasses(m);
  };
  const auto hop = static_cast<size_t>(c.samplingRate / 10);
  const size_t beats = RunHost(lib.get(), ecg.volts, hop, countPasses).beats.size();
  if (c.findsBeats) {
    EXPECT_GT(beats, 50u);
    EXPECT_FALSE(TavrinMathLibInitialSignalCorrupted(lib.get()));
  } else {
    EXPECT_EQ(beats, 0u);
  }
}

// A push beyond the buffer's room before any processing moves the waiting
// position back by whole hops; from far below it stays on the grid of hops
// and still meets the training window.
TEST(DataWindows, APushBeyondTheRoomKeepsAFarPositionOnTheGrid) {
  const auto ecg = MakeSyntheticBeats(kRate, 260.0);
  for (const int dataWindow : {-2000000000, -2147483625}) {
    SCOPED_TRACE(dataWindow);
    AnalyserPtr lib = MakeAnalyser(kRate, dataWindow, 10);
    const size_t first = Access::rawData(Access::Of(lib.get())).capacity() + 1013;
    TavrinMathLibPushData(lib.get(), ecg.volts.data(), first);
    TavrinMathLibProcessDataArr(lib.get());
    const std::vector<double> rest(ecg.volts.begin() + static_cast<std::ptrdiff_t>(first),
                                   ecg.volts.end());
    EXPECT_GT(RunHost(lib.get(), rest, kHop).beats.size(), 20u);
    EXPECT_FALSE(TavrinMathLibInitialSignalCorrupted(lib.get()));
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, DataWindows, ::testing::ValuesIn(kDataWindowCases),
                         tavrin_test::CaseName());

// ---- The lifecycle calls in other orders ------------------------------------------

// Calls a host makes between two stretches of signal.
enum class Between { kClearInit, kClearReset, kInitTwice, kReset, kClearOnly };

struct LifecycleCase {
  const char* name;
  Between calls;
  bool beatsAfter;
};

const LifecycleCase kLifecycleCases[] = {
    // After clearing, a new set-up starts detection over on the new samples.
    {"clear_then_set_up", Between::kClearInit, true},
    {"clear_then_reset", Between::kClearReset, true},
    // A set-up mid-stream restarts the filters from zero state; detection
    // goes on with what it learnt.
    {"set_up_twice_mid_stream", Between::kInitTwice, true},
    {"reset_mid_stream", Between::kReset, true},
    // Without filters nothing is processed.
    {"clear_only", Between::kClearOnly, false},
};

class Lifecycle : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, NothingReadsOutsideTheBufferAndDetectionResumes) {
  const LifecycleCase& c = GetParam();
  const auto ecg = MakeSyntheticBeats(kRate, 90.0);
  AnalyserPtr lib = MakeAnalyser(kRate, 6 * kRate, 10);
  MathLib& m = Access::Of(lib.get());
  const std::vector<double> first(ecg.volts.begin(), ecg.volts.begin() + 30 * kRate);
  const std::vector<double> second(ecg.volts.begin() + 30 * kRate, ecg.volts.end());
  ASSERT_GT(RunHost(lib.get(), first, kHop).beats.size(), 10u);

  switch (c.calls) {
    case Between::kClearInit:
      TavrinMathLibClearData(lib.get());
      TavrinMathLibInitFilter(lib.get());
      break;
    case Between::kClearReset:
      TavrinMathLibClearData(lib.get());
      TavrinMathLibResetDataProcess(lib.get());
      break;
    case Between::kInitTwice:
      TavrinMathLibInitFilter(lib.get());
      TavrinMathLibInitFilter(lib.get());
      break;
    case Between::kReset:
      TavrinMathLibResetDataProcess(lib.get());
      break;
    case Between::kClearOnly:
      TavrinMathLibClearData(lib.get());
      break;
  }
  // A processing call with nothing pushed since: no step may run on samples
  // that are gone.
  const size_t kept = Access::rawData(m).size();
  TavrinMathLibProcessDataArr(lib.get());
  if (kept == 0) {
    EXPECT_TRUE(Access::filteredData(m).empty());
  }
  EXPECT_LE(Access::filteredData(m).size(), kept);

  const auto beats = RunHost(lib.get(), second, kHop).beats;
  if (c.beatsAfter) {
    EXPECT_GT(beats.size(), 40u);
  } else {
    EXPECT_TRUE(beats.empty());
  }
  EXPECT_FALSE(TavrinMathLibInitialSignalCorrupted(lib.get()));
  EXPECT_LT(Access::windowPos(m), 15000);
  for (const auto& beat : beats) EXPECT_NEAR(beat.results.heartRateBpm, 72.0, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Orders, Lifecycle, ::testing::ValuesIn(kLifecycleCases),
                         tavrin_test::CaseName());

// A push before training that overflows the buffer's room (twice 15000
// samples) drops samples nobody processed. Detection still trains once the
// buffer holds a training window, without a restart, whether the drop is a
// whole number of hops or not, and the R-peak indices still count samples of
// the host's stream.
struct TrimBeforeTrainingCase {
  const char* name;
  std::vector<size_t> pushes;  // each pushed and processed; then one hop per push
};

const TrimBeforeTrainingCase kTrimBeforeTrainingCases[] = {
    {"whole_hops", {32500}},                              // 2500 dropped
    {"part_of_a_hop", {32513}},                           // 2513 dropped
    {"small_pushes_then_beyond_the_room", {675, 29974}},  // 649 dropped
};

void PrintTo(const TrimBeforeTrainingCase& c, std::ostream* out) { *out << c.name; }

class TrimBeforeTraining : public ::testing::TestWithParam<TrimBeforeTrainingCase> {};

TEST_P(TrimBeforeTraining, TrainsWithoutRestartAndKeepsTheRPeakIndexOnTheStream) {
  const auto ecg = MakeSyntheticBeats(kRate, 260.0);
  AnalyserPtr lib = MakeAnalyser(kRate, 6 * kRate, 10);
  std::vector<tavrin_test::Beat> beats;
  size_t from = 0;
  const auto run = [&](size_t samples, size_t block) {
    const std::vector<double> part(ecg.volts.begin() + static_cast<std::ptrdiff_t>(from),
                                   ecg.volts.begin() + static_cast<std::ptrdiff_t>(from + samples));
    const auto found = RunHost(lib.get(), part, block).beats;
    beats.insert(beats.end(), found.begin(), found.end());
    from += samples;
  };
  for (const size_t push : GetParam().pushes) run(push, push);
  run(ecg.volts.size() - from, kHop);
  ASSERT_GT(beats.size(), 40u);
  EXPECT_FALSE(TavrinMathLibInitialSignalCorrupted(lib.get()));
  for (const auto& beat : beats) {
    EXPECT_TRUE(std::binary_search(ecg.rPeaks.begin(), ecg.rPeaks.end(),
                                   static_cast<long long>(beat.results.rPeakIndex)))
        << "reported index " << beat.results.rPeakIndex << " is no R peak of the stream";
  }
}

INSTANTIATE_TEST_SUITE_P(Pushes, TrimBeforeTraining, ::testing::ValuesIn(kTrimBeforeTrainingCases),
                         tavrin_test::CaseName());

}  // namespace

// ---- Reference peaks at the floor of the index range ------------------------------

// Days without an accepted beat move the oldest reference peak's buffer index
// down by one for every sample; before it could leave the int range,
// detection restarts on the push of the sample whose drop from a full buffer
// would take it below INT_MIN / 2, and starts anew with the sample after it.
// Every split restarts at the same sample and goes on exactly as one-sample
// pushes do.
class IndexFloor : public ::testing::TestWithParam<size_t> {};

TEST_P(IndexFloor, EverySplitRestartsWhereOneSamplePushesDo) {
  const size_t block = GetParam();
  const auto ecg = MakeSyntheticBeats(kRate, 200.0);
  // The head ends with the sample whose arrival runs a step (19975, on the
  // grid of hops from 1500): the buffer then holds the newest 15000 samples,
  // whatever the split.
  const std::vector<double> head(ecg.volts.begin(), ecg.volts.begin() + 19976);
  AnalyserPtr lib = MakeAnalyser(kRate, 6 * kRate, 10);
  AnalyserPtr single = MakeAnalyser(kRate, 6 * kRate, 10);
  for (_TavrinMathLib* analyser : {lib.get(), single.get()}) {
    RunHost(analyser, head, kHop);
    ASSERT_FALSE(TavrinMathLibInitialSignalCorrupted(analyser));
    // Three samples above the floor: the fourth drop crosses it.
    Access::refPeaks(Access::Of(analyser)).front().index = INT_MIN / 2 + 3;
  }
  // The fourth drop comes with sample 15003 of the buffer.
  MathLib& m = Access::Of(single.get());
  ASSERT_EQ(Access::rawData(m).size(), 15000u);
  const std::int64_t newStart = Access::samplesDropped(m) + 15003 + 1;
  bool restarted = false;
  for (size_t at = head.size(); at < ecg.volts.size(); at += block) {
    const size_t n = std::min(block, ecg.volts.size() - at);
    tavrin_test::PushOneByOne(single.get(), ecg.volts.data() + at, n);
    TavrinMathLibPushData(lib.get(), ecg.volts.data() + at, n);
    TavrinMathLibProcessDataArr(lib.get());
    const tavrin_test::Reading actual = tavrin_test::ReadAll(lib.get());
    const tavrin_test::Reading expected = tavrin_test::ReadAll(single.get());
    ASSERT_TRUE(tavrin_test::SameBits(actual, expected))
        << "after " << at + n << " samples\n  read:     " << Describe(actual)
        << "\n  expected: " << Describe(expected);
    if (actual.corrupted && !restarted) {
      const auto pushed = static_cast<std::int64_t>(at + n);
      EXPECT_EQ(
          pushed - Access::samplesDropped(m) - static_cast<std::int64_t>(Access::rawData(m).size()),
          newStart);
    }
    restarted = restarted || actual.corrupted;
    TavrinMathLibSetRRchecked(lib.get());
    TavrinMathLibSetRRchecked(single.get());
  }
  EXPECT_TRUE(restarted);
  // Trained again after the restart, on samples of the stream.
  EXPECT_GT(TavrinMathGetLastRpeakIndex(lib.get()), 0.0);
  EXPECT_GE(Access::refPeaks(Access::Of(lib.get())).front().index, 0);
}

INSTANTIATE_TEST_SUITE_P(Blocks, IndexFloor, ::testing::Values(1, 7, 25, 1000, 14974));
