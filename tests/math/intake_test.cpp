// The analyser's state at creation, the intake of samples with its trim, the
// processing loop and its dispatch, the flags, clearing, and the analyser's
// behaviour outside the host's calling limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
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
using tavrin_test::AnalyserPtr;
using tavrin_test::MakeAnalyser;
using tavrin_test::MakeSyntheticBeats;
using tavrin_test::Push;
using tavrin_test::RunHost;

std::vector<double> Zeros(size_t n) { return std::vector<double>(n, 0.0); }

// ---- Creation ------------------------------------------------------------------

struct CreationCase {
  int samplingRate;
  int dataWindow;
  int windowStep;
  int integrationWindow;
  int trainingWindow;
  int windowPos;
};

const CreationCase kCreationCases[] = {
    {250, 1500, 25, 27, 1500, 1475},
    {500, 3000, 50, 55, 3000, 2950},
    {1000, 6000, 100, 111, 6000, 5900},
    {250, 1000, 25, 27, 1500, 975},
};

class CreationTest : public ::testing::TestWithParam<CreationCase> {};

TEST_P(CreationTest, DerivesWindowsAndStartsEmpty) {
  const CreationCase& c = GetParam();
  MathLib lib(c.samplingRate, c.dataWindow, 10);
  EXPECT_EQ(Access::windowStep(lib), c.windowStep);
  EXPECT_EQ(Access::integrationWindow(lib), c.integrationWindow);
  EXPECT_EQ(Access::trainingWindow(lib), c.trainingWindow);
  EXPECT_EQ(Access::windowPos(lib), c.windowPos);
  EXPECT_EQ(Access::maxBufferSize(lib), 15000);
  EXPECT_EQ(Access::lastSampleIndex(lib), 0);
  EXPECT_EQ(Access::pressureAverage(lib), 6);
  EXPECT_EQ(Access::pressureHistorySize(lib), 10);
  EXPECT_EQ(Access::filterList(lib), nullptr);
  EXPECT_FALSE(Access::inverted(lib));
  EXPECT_FALSE(lib.RR_detected());
  EXPECT_FALSE(lib.initial_signal_corrupted());
  EXPECT_EQ(lib.getHR(), 0.0);
  EXPECT_EQ(lib.get_last_Rpeak_ind(), 0.0);

  std::vector<int> edges;
  for (int i = 0; i <= 18; ++i) edges.push_back(400 + 50 * i);
  EXPECT_EQ(Access::histEdges(lib), edges);
}

INSTANTIATE_TEST_SUITE_P(Rates, CreationTest, ::testing::ValuesIn(kCreationCases));

// ---- Intake and trim -------------------------------------------------------------

TEST(IntakeTest, ScalesVoltsToMicrovoltsAndIgnoresAnEmptyPush) {
  MathLib lib(250, 1500, 10);
  Push(lib, {0.001, -0.0025});
  EXPECT_EQ(Access::rawData(lib), (std::vector<double>{1000.0, -2500.0}));
  EXPECT_EQ(Access::lastSampleIndex(lib), 1);
  Push(lib, {});
  EXPECT_EQ(Access::rawData(lib).size(), 2u);
  EXPECT_EQ(Access::lastSampleIndex(lib), 1);
}

// The buffer has room for twice 15000 samples: a host that pushes more than
// that without processing makes the push drop the oldest. Before training
// that only moves the start of the stream on.
struct TrimCase {
  size_t beyondRoom;  // samples in the buffer beyond its room before the trim
  int dropped;        // samples the trim drops
  size_t signalSize;  // values in each aligned signal
  bool signalsLoseValues;
};

const TrimCase kTrimCases[] = {
    {0, 0, 1200, false},  // exactly full: nothing is dropped
    {1, 1, 1200, true},   // one more: one sample is dropped everywhere
    {1, 1, 1, false},     // a signal of d values or fewer stays as it is
    {40, 40, 1200, true},
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, ShiftsPositionsAndReferencePeaksButNotRPeaks) {
  const TrimCase& c = GetParam();
  MathLib lib(250, 1500, 10);
  Access::windowPos(lib) = 9000;
  Access::lastRpeakPos(lib) = 8000.0;
  Access::lastRpeakIndex(lib) = 8000;
  Access::refPeaks(lib) = {{7000, 1.0}, {7200, 2.0}};
  Access::rPeaks(lib) = {{7010, 3.0}};
  for (auto* signal :
       {&Access::filteredData(lib), &Access::derivData(lib), &Access::integrData(lib)}) {
    signal->assign(c.signalSize, 0.0);
    for (size_t i = 0; i < c.signalSize; ++i) (*signal)[i] = static_cast<double>(i);
  }
  const size_t total = Access::rawData(lib).capacity() + c.beyondRoom;
  std::vector<double> volts(total);
  for (size_t i = 0; i < total; ++i) volts[i] = static_cast<double>(i) / 1e6;
  Push(lib, volts);

  EXPECT_EQ(Access::rawData(lib).size(), total - static_cast<size_t>(c.dropped));
  EXPECT_EQ(Access::rawData(lib).front(), static_cast<double>(c.dropped));
  EXPECT_EQ(Access::lastSampleIndex(lib), static_cast<int>(Access::rawData(lib).size()) - 1);
  EXPECT_EQ(Access::windowPos(lib), 9000 - c.dropped);
  EXPECT_EQ(Access::lastRpeakPos(lib), 8000.0 - c.dropped);
  EXPECT_EQ(Access::refPeaks(lib)[0].index, 7000 - c.dropped);
  EXPECT_EQ(Access::refPeaks(lib)[1].index, 7200 - c.dropped);
  EXPECT_EQ(Access::rPeaks(lib)[0].index, 7010);
  EXPECT_EQ(Access::lastRpeakIndex(lib), 8000);
  EXPECT_EQ(Access::samplesDropped(lib), c.dropped);
  const size_t expectedSignal = c.signalsLoseValues ? c.signalSize - c.dropped : c.signalSize;
  for (auto* signal :
       {&Access::filteredData(lib), &Access::derivData(lib), &Access::integrData(lib)}) {
    ASSERT_EQ(signal->size(), expectedSignal);
    EXPECT_EQ(signal->front(), c.signalsLoseValues ? static_cast<double>(c.dropped) : 0.0);
  }
  EXPECT_FALSE(lib.initial_signal_corrupted());
}

INSTANTIATE_TEST_SUITE_P(Sizes, TrimTest, ::testing::ValuesIn(kTrimCases));

// Processing, not the push, drops the oldest samples: each step finds the
// buffer that a host pushing one sample at a time would have, ending with the
// step's position and holding at most 15000 samples up to it, and the samples
// pushed after the position wait in the buffer however many there are.
class StepBufferTest : public ::testing::TestWithParam<size_t> {};

TEST_P(StepBufferTest, EachStepSeesTheNewest15000SamplesUpToItsPosition) {
  const size_t block = GetParam();
  const auto ecg = MakeSyntheticBeats(250, 300.0);
  AnalyserPtr lib = MakeAnalyser(250, 1500, 10);
  MathLib& m = Access::Of(lib.get());
  size_t steps = 0;
  RunHost(lib.get(), ecg.volts, block, [&](_TavrinMathLib*, std::int64_t pushed) {
    const std::int64_t position = Access::samplesDropped(m) + Access::windowPos(m);
    ASSERT_EQ(Access::windowPos(m), std::min<std::int64_t>(position, 14999));
    // Every pushed sample after the position is still there.
    ASSERT_EQ(Access::samplesDropped(m) + static_cast<std::int64_t>(Access::rawData(m).size()),
              pushed);
    ASSERT_LE(pushed - position, 25);
    ++steps;
  });
  EXPECT_FALSE(TavrinMathLibInitialSignalCorrupted(lib.get()));
  EXPECT_GT(Access::samplesDropped(m), 40000);
  EXPECT_GT(steps, 0u);
}

INSTANTIATE_TEST_SUITE_P(Blocks, StepBufferTest, ::testing::Values(1, 25, 997, 14974));

// ---- Processing loop and dispatch ----------------------------------------------

struct DispatchCase {
  int dataWindow;
  size_t firstPush;        // zeros pushed and processed first
  int positionAfterFirst;  // processing position after the first call
  bool trainedAfterFirst;
  bool restartedAfterFirst;
};

// At 250 Hz: a hop is 25 samples and training runs at position 1500.
// clang-format off
const DispatchCase kDispatchCases[] = {
    {1500, 1500, 1475, false, false},  // 1500 samples: no step yet
    {1500, 1501, 1500, true, false},   // the 1501st sample lets the training step run
    {1000, 1500, 1475, false, false},  // steps 1000 to 1475 do nothing
    {1000, 1501, 1500, true, false},
    {1510, 1510, 1485, false, false},
    {1510, 1511, 0, false, true},  // position 1510 misses training: restart
};
// clang-format on

class DispatchTest : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTest, RunsStepsOnlyOnceTheBufferHoldsOneMoreSample) {
  const DispatchCase& c = GetParam();
  MathLib lib(250, c.dataWindow, 10);
  lib.initFilter();
  Push(lib, Zeros(c.firstPush));
  lib.processDataArr();
  if (c.restartedAfterFirst) {
    EXPECT_TRUE(Access::rawData(lib).empty());
    EXPECT_EQ(Access::windowPos(lib), c.dataWindow - 25);
    EXPECT_TRUE(lib.initial_signal_corrupted());
    return;
  }
  EXPECT_EQ(Access::windowPos(lib), c.positionAfterFirst);
  EXPECT_EQ(Access::filteredData(lib).size(), c.trainedAfterFirst ? 1500u : 0u);
  // Zeros give no reference peak: training stops early with the flag raised.
  EXPECT_EQ(Access::inTraining(lib), c.trainedAfterFirst);
  EXPECT_FALSE(lib.initial_signal_corrupted());
}

INSTANTIATE_TEST_SUITE_P(Positions, DispatchTest, ::testing::ValuesIn(kDispatchCases));

TEST(DispatchTest, AMisalignedDataWindowRestartsEvery1511Samples) {
  MathLib lib(250, 1510, 10);
  lib.initFilter();
  for (int round = 0; round < 3; ++round) {
    Push(lib, Zeros(1510));
    lib.processDataArr();
    EXPECT_EQ(Access::rawData(lib).size(), 1510u);
    Push(lib, Zeros(1));
    lib.processDataArr();
    EXPECT_TRUE(Access::rawData(lib).empty());
    EXPECT_TRUE(lib.initial_signal_corrupted());
  }
}

TEST(DispatchTest, TooFewReferencePeaksRestartAndTheFlagHoldsUntilTheHostsReset) {
  const auto flat = Zeros(1600);
  const auto ecg = MakeSyntheticBeats(250, 30.0);
  AnalyserPtr lib = MakeAnalyser(250, 1500, 10);
  TavrinMathLibPushData(lib.get(), ecg.volts.data(), 6000);
  TavrinMathLibProcessDataArr(lib.get());
  ASSERT_TRUE(TavrinMathLibRRdetected(lib.get()));
  const double hr = TavrinMathLibGetHR(lib.get());
  const double rr = TavrinMathLibGetRR(lib.get());

  // A flat stretch of six seconds trains on nothing; the next step restarts.
  TavrinMathLibResetDataProcess(lib.get());
  TavrinMathLibPushData(lib.get(), flat.data(), flat.size());
  TavrinMathLibProcessDataArr(lib.get());
  EXPECT_TRUE(TavrinMathLibInitialSignalCorrupted(lib.get()));
  EXPECT_FALSE(TavrinMathLibRRdetected(lib.get()));
  EXPECT_EQ(TavrinMathGetLastRpeakIndex(lib.get()), 0.0);
  EXPECT_EQ(TavrinMathLibGetHR(lib.get()), hr);
  EXPECT_EQ(TavrinMathLibGetRR(lib.get()), rr);
  EXPECT_TRUE(Access::rrHistory(Access::Of(lib.get())).empty());

  // Training and detection on good signal leave the flag raised.
  const auto beats = RunHost(lib.get(), ecg.volts, 25).beats;
  EXPECT_GT(beats.size(), 20u);
  EXPECT_TRUE(TavrinMathLibInitialSignalCorrupted(lib.get()));
  TavrinMathLibResetDataProcess(lib.get());
  EXPECT_FALSE(TavrinMathLibInitialSignalCorrupted(lib.get()));
}

TEST(ProcessingTest, OneCallTrainsAndDetectsAndTheFlagShowsTheLastBeat) {
  const auto ecg = MakeSyntheticBeats(250, 20.0);
  MathLib lib(250, 1500, 10);
  lib.initFilter();
  Push(lib, ecg.volts);
  lib.processDataArr();
  EXPECT_TRUE(lib.RR_detected());
  EXPECT_EQ(Access::filteredData(lib).size(), static_cast<size_t>(Access::windowPos(lib)));
  // The getters hold the last accepted beat of the call.
  EXPECT_EQ(lib.get_last_Rpeak_ind(), static_cast<double>(Access::newRpeakPos(lib)));
  lib.set_RR_checked();
  EXPECT_FALSE(lib.RR_detected());
}

// ---- The last R-peak index and the R-peak list over a long stream ----------------

struct StreamCase {
  int samplingRate;
  double seconds;
  size_t block;
  long long skippedBeat;
};

const StreamCase kStreamCases[] = {
    {250, 240.0, 25, -1},
    {250, 240.0, 7, 60},  // a missed beat is inserted; the index stays exact
    {500, 120.0, 50, -1},
    {1000, 60.0, 100, 30},
};

class LongStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(LongStreamTest, ReportsTheExactSampleIndexOfEveryRPeakAndKeepsFewRPeaks) {
  const StreamCase& c = GetParam();
  const auto ecg = MakeSyntheticBeats(c.samplingRate, c.seconds, 1.0, c.skippedBeat);
  AnalyserPtr lib = MakeAnalyser(c.samplingRate, 6 * c.samplingRate, 10);
  const auto beats = RunHost(lib.get(), ecg.volts, c.block).beats;
  ASSERT_GT(beats.size(), static_cast<size_t>(c.seconds));
  // The buffer was trimmed many times over.
  ASSERT_GT(ecg.volts.size(), 2u * 15000u);
  for (const auto& beat : beats) {
    const double index = beat.results.rPeakIndex;
    ASSERT_EQ(index, std::floor(index));
    const bool isRPeak =
        std::binary_search(ecg.rPeaks.begin(), ecg.rPeaks.end(), static_cast<long long>(index));
    ASSERT_TRUE(isRPeak) << "reported index " << index << " is no R peak";
  }
  EXPECT_LE(Access::rPeaks(Access::Of(lib.get())).size(), 64u);
  EXPECT_FALSE(TavrinMathLibInitialSignalCorrupted(lib.get()));
}

INSTANTIATE_TEST_SUITE_P(Streams, LongStreamTest, ::testing::ValuesIn(kStreamCases));

TEST(InvertedTest, DownwardRWavesSetInvertedAndStillGiveBeats) {
  const auto ecg = MakeSyntheticBeats(500, 60.0, -1.0);
  AnalyserPtr lib = MakeAnalyser(500, 3000, 10);
  const auto beats = RunHost(lib.get(), ecg.volts, 50).beats;
  EXPECT_TRUE(Access::inverted(Access::Of(lib.get())));
  ASSERT_GT(beats.size(), 50u);
  for (const auto& beat : beats) {
    EXPECT_TRUE(std::binary_search(ecg.rPeaks.begin(), ecg.rPeaks.end(),
                                   static_cast<long long>(beat.results.rPeakIndex)));
  }
}

// ---- Clearing ------------------------------------------------------------------

TEST(ClearDataTest, EmptiesBuffersKeepsResultsAndLeavesLaterCallsHarmless) {
  const auto ecg = MakeSyntheticBeats(250, 30.0);
  AnalyserPtr lib = MakeAnalyser(250, 1500, 5);
  RunHost(lib.get(), ecg.volts, 25);
  MathLib& m = Access::Of(lib.get());
  const double hr = m.getHR();
  const double moda = m.getModa();
  ASSERT_GT(moda, 0.0);
  m.set_RR_checked();
  TavrinMathLibProcessDataArr(lib.get());

  TavrinMathLibClearData(lib.get());
  EXPECT_EQ(Access::filterList(m), nullptr);
  EXPECT_EQ(Access::bandPassFilter(m), nullptr);
  EXPECT_EQ(Access::bandStopFilter(m), nullptr);
  EXPECT_TRUE(Access::rawData(m).empty());
  EXPECT_TRUE(Access::rrHistory(m).empty());
  EXPECT_TRUE(Access::refPeaks(m).empty());
  EXPECT_TRUE(Access::rPeaks(m).empty());
  EXPECT_TRUE(Access::histEdges(m).empty());
  EXPECT_EQ(m.getHR(), hr);
  EXPECT_EQ(m.getModa(), moda);

  // Nothing but destruction is expected now; anything else must stay harmless.
  TavrinMathLibPushData(lib.get(), ecg.volts.data(), ecg.volts.size());
  TavrinMathLibProcessDataArr(lib.get());
  TavrinMathLibInitFilter(lib.get());
  RunHost(lib.get(), ecg.volts, 25);
  TavrinMathLibResetDataProcess(lib.get());
  RunHost(lib.get(), ecg.volts, 25);
  TavrinMathLibClearData(lib.get());
  TavrinMathLibClearData(lib.get());
}

// ---- Outside the host's limits ---------------------------------------------------

class InertRateTest : public ::testing::TestWithParam<int> {};

TEST_P(InertRateTest, BuildsNoFiltersRunsNoStepAndKeepsItsResults) {
  const int rate = GetParam();
  AnalyserPtr lib = MakeAnalyser(rate, 1000, 10);
  ASSERT_NE(lib, nullptr);
  MathLib& m = Access::Of(lib.get());
  EXPECT_EQ(Access::filterList(m), nullptr);
  const auto ecg = MakeSyntheticBeats(250, 80.0);
  RunHost(lib.get(), ecg.volts, 25);
  TavrinMathLibResetDataProcess(lib.get());
  RunHost(lib.get(), ecg.volts, 1000);
  EXPECT_EQ(Access::filterList(m), nullptr);
  EXPECT_TRUE(Access::filteredData(m).empty());
  EXPECT_LE(Access::rawData(m).size(), Access::rawData(m).capacity());
  EXPECT_FALSE(TavrinMathLibRRdetected(lib.get()));
  EXPECT_EQ(TavrinMathLibGetHR(lib.get()), 0.0);
  EXPECT_EQ(TavrinMathLibGetRR(lib.get()), 0.0);
  EXPECT_EQ(TavrinMathGetLastRpeakIndex(lib.get()), 0.0);
  EXPECT_FALSE(TavrinMathLibInitialSignalCorrupted(lib.get()));
}

INSTANTIATE_TEST_SUITE_P(Rates, InertRateTest,
                         ::testing::Values(0, 5, 9, 10, 100, 251, 2000, -250,
                                           std::numeric_limits<int>::max(),
                                           std::numeric_limits<int>::min()));

TEST(NoFilterListTest, ProcessingRunsNoStepBeforeSetUp) {
  const auto ecg = MakeSyntheticBeats(250, 20.0);
  AnalyserPtr lib = MakeAnalyser(250, 1500, 10, /*setUpFilters=*/false);
  MathLib& m = Access::Of(lib.get());
  TavrinMathLibPushData(lib.get(), ecg.volts.data(), 3000);
  TavrinMathLibProcessDataArr(lib.get());
  EXPECT_EQ(Access::windowPos(m), 1475);
  EXPECT_TRUE(Access::filteredData(m).empty());
  // Once set up, the pending samples are processed.
  TavrinMathLibInitFilter(lib.get());
  TavrinMathLibProcessDataArr(lib.get());
  EXPECT_EQ(Access::windowPos(m), 2975);
  EXPECT_TRUE(TavrinMathLibRRdetected(lib.get()));
}

class SmallHistogramTest : public ::testing::TestWithParam<int> {};

TEST_P(SmallHistogramTest, NoHistogramButBeatsAndHeartRate) {
  const auto ecg = MakeSyntheticBeats(250, 60.0);
  AnalyserPtr lib = MakeAnalyser(250, 1500, GetParam());
  const auto beats = RunHost(lib.get(), ecg.volts, 25).beats;
  EXPECT_GT(beats.size(), 50u);
  EXPECT_NEAR(TavrinMathLibGetHR(lib.get()), 72.0, 3.0);
  EXPECT_EQ(TavrinMathLibGetModa(lib.get()), 0.0);
  EXPECT_EQ(TavrinMathLibGetAmplModa(lib.get()), 0.0);
  EXPECT_EQ(TavrinMathLibGetPressureIndex(lib.get()), 0.0);
  EXPECT_TRUE(Access::rrHistory(Access::Of(lib.get())).empty());
}

INSTANTIATE_TEST_SUITE_P(Counts, SmallHistogramTest, ::testing::Values(0, -1, -100));

// After training, a push beyond the buffer's room (a huge push, or many
// pushes without processing) would have to drop samples in a way a host
// pushing one sample at a time never does: detection restarts instead, with
// the flag, on the newest samples, and trains again on them.
struct OverflowCase {
  const char* name;
  int beyondRoom;  // samples the push brings beyond the buffer's room
  bool restarts;
};

const OverflowCase kOverflowCases[] = {
    {"fills_the_room", 0, false},
    {"one_sample_beyond", 1, true},
    {"far_beyond", 20000, true},
};

class OverflowTest : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(OverflowTest, APushBeyondTheRoomRestartsOnTheNewestSamples) {
  const OverflowCase& c = GetParam();
  const auto ecg = MakeSyntheticBeats(250, 300.0);
  AnalyserPtr lib = MakeAnalyser(250, 1500, 10);
  MathLib& m = Access::Of(lib.get());
  const std::vector<double> head(ecg.volts.begin(), ecg.volts.begin() + 16000);
  RunHost(lib.get(), head, 25);
  ASSERT_FALSE(TavrinMathLibInitialSignalCorrupted(lib.get()));
  const size_t room = Access::rawData(m).capacity();
  const size_t count = room - Access::rawData(m).size() + static_cast<size_t>(c.beyondRoom);
  TavrinMathLibPushData(lib.get(), ecg.volts.data() + 16000, count);
  EXPECT_EQ(TavrinMathLibInitialSignalCorrupted(lib.get()), c.restarts);
  if (c.restarts) {
    // The newest samples that fit are the first of the new start.
    EXPECT_EQ(Access::rawData(m).size(), std::min(count, room));
    EXPECT_EQ(Access::rawData(m).back(), 1e6 * ecg.volts[16000 + count - 1]);
    EXPECT_TRUE(Access::filteredData(m).empty());
    EXPECT_EQ(TavrinMathGetLastRpeakIndex(lib.get()), 0.0);
  } else {
    EXPECT_EQ(Access::rawData(m).size(), room);
  }
  // Either way the analyser goes on: it trains again on the pushed samples.
  TavrinMathLibProcessDataArr(lib.get());
  EXPECT_TRUE(TavrinMathLibRRdetected(lib.get()));
  const std::vector<double> tail(ecg.volts.begin() + 16000 + static_cast<std::ptrdiff_t>(count),
                                 ecg.volts.end());
  EXPECT_GT(RunHost(lib.get(), tail, 25).beats.size(), 20u);
}

INSTANTIATE_TEST_SUITE_P(Pushes, OverflowTest, ::testing::ValuesIn(kOverflowCases),
                         tavrin_test::CaseName());

TEST(OverflowTest, BeforeTrainingAPushBeyondTheRoomOnlyShiftsThePosition) {
  MathLib lib(250, 1500, 10);
  lib.initFilter();
  Push(lib, Zeros(Access::rawData(lib).capacity() + 1000));
  EXPECT_EQ(Access::windowPos(lib), 1475 - 1000);
  EXPECT_FALSE(lib.initial_signal_corrupted());
}

struct NonFiniteCase {
  const char* name;
  double value;
  size_t at;  // index of the bad sample in the stream
};

const NonFiniteCase kNonFiniteCases[] = {
    {"nan_in_training", std::numeric_limits<double>::quiet_NaN(), 700},
    {"inf_in_detection", std::numeric_limits<double>::infinity(), 4000},
    {"minus_inf_in_detection", -std::numeric_limits<double>::infinity(), 9000},
    {"overflow_to_inf", 1e303, 9000},
};

class NonFiniteTest : public ::testing::TestWithParam<NonFiniteCase> {};

TEST_P(NonFiniteTest, RestartsAndTrainsAgainOnTheSamplesThatFollow) {
  const NonFiniteCase& c = GetParam();
  auto ecg = MakeSyntheticBeats(250, 90.0);
  ecg.volts[c.at] = c.value;
  AnalyserPtr lib = MakeAnalyser(250, 1500, 10);
  const auto beats = RunHost(lib.get(), ecg.volts, 25).beats;
  EXPECT_TRUE(TavrinMathLibInitialSignalCorrupted(lib.get()));
  // About 108 beats in all; a silenced analyser would stop at the bad sample.
  EXPECT_GT(beats.size(), 70u);
  for (const auto& beat : beats) {
    EXPECT_TRUE(std::isfinite(beat.results.heartRateBpm));
    EXPECT_TRUE(std::isfinite(beat.results.rrMs));
  }
  EXPECT_TRUE(std::isfinite(TavrinMathLibGetHR(lib.get())));
  for (double f : Access::filteredData(Access::Of(lib.get()))) ASSERT_TRUE(std::isfinite(f));
}

INSTANTIATE_TEST_SUITE_P(Samples, NonFiniteTest, ::testing::ValuesIn(kNonFiniteCases),
                         tavrin_test::CaseName());

}  // namespace
