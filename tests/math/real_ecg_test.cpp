// The analyser on real recordings, driven through the C interface exactly as a
// host drives it: push a block, process, and read the results whenever the
// new-beat flag is up, then acknowledge them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "math/tavrin_math_testing.h"
#include "support/analyser_host.h"
#include "support/ecg_records.h"
#include "tavrin_utils.h"

namespace {

using Access = QVMath::Tavrin::MathLibTestAccess;
using tavrin_test::AnalyserPtr;
using tavrin_test::Beat;
using tavrin_test::HostRun;
using tavrin_test::LoadEcgVolts;
using tavrin_test::LoadReferenceBeats;
using tavrin_test::Reading;
using tavrin_test::ReadResults;
using tavrin_test::Results;

constexpr int kHistogramIntervals = 50;

// The end of the last processing step after `pushed` samples: a step ending at
// position P runs once the buffer holds P + 1 samples, on the grid of hops.
int64_t ProcessedTo(int64_t pushed, int samplingRate) {
  const int64_t hop = samplingRate / 10;
  return pushed == 0 ? 0 : (pushed - 1) / hop * hop;
}

// Called after every process call with the analyser and the processed position.
using AfterProcess = std::function<void(_TavrinMathLib*, int64_t processedTo)>;

// Streams volts[0..count-1] into a new analyser in blocks of blockSamples as
// a host does.
HostRun RunRecord(const std::vector<double>& volts, int samplingRate, size_t blockSamples,
                  size_t count, const AfterProcess& afterProcess = nullptr) {
  // Training runs on the first six seconds of the record, so the reported
  // R-peak indices are sample indices of the record.
  AnalyserPtr lib = tavrin_test::MakeAnalyser(samplingRate, 6 * samplingRate, kHistogramIntervals);
  tavrin_test::AfterProcess hook;
  if (afterProcess) {
    hook = [&](_TavrinMathLib* analyser, int64_t pushed) {
      afterProcess(analyser, ProcessedTo(pushed, samplingRate));
    };
  }
  return tavrin_test::RunHost(lib.get(), volts.data(), std::min(count, volts.size()), blockSamples,
                              hook);
}

HostRun RunByHops(const std::vector<double>& volts, int samplingRate) {
  return RunRecord(volts, samplingRate, static_cast<size_t>(samplingRate / 10), volts.size());
}

// ---- Accuracy against the reference annotations ---------------------------

struct Accuracy {
  double sensitivity = 0.0;           // matched reference beats / reference beats
  double positivePredictivity = 0.0;  // matched reported beats / reported beats
  double heartRateErrorBpm = 0.0;     // median over minutes of |reported - reference|
  size_t reported = 0;
  size_t references = 0;
};

std::ostream& operator<<(std::ostream& out, const Accuracy& a) {
  return out << "Se " << 100.0 * a.sensitivity << " %, +P " << 100.0 * a.positivePredictivity
             << " %, heart-rate error " << a.heartRateErrorBpm << " bpm (" << a.reported
             << " reported, " << a.references << " reference beats)";
}

double Median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

// Reference beats in the training window (the first six seconds) cannot be
// reported and are not scored. Each reported R peak is matched to the nearest
// reference beat within 150 ms that no earlier R peak matched.
Accuracy Evaluate(const std::vector<Beat>& beats, const std::vector<int64_t>& reference,
                  int samplingRate) {
  const double tolerance = 0.150 * samplingRate;
  const int64_t firstScored = 6 * samplingRate;
  std::vector<bool> taken(reference.size(), false);
  size_t matchedReported = 0;
  for (const Beat& beat : beats) {
    const double r = beat.results.rPeakIndex;
    auto it = std::lower_bound(reference.begin(), reference.end(),
                               static_cast<int64_t>(std::ceil(r - tolerance)));
    size_t best = reference.size();
    for (; it != reference.end() && static_cast<double>(*it) <= r + tolerance; ++it) {
      const size_t k = static_cast<size_t>(it - reference.begin());
      if (taken[k]) continue;
      if (best == reference.size() || std::fabs(static_cast<double>(*it) - r) <
                                          std::fabs(static_cast<double>(reference[best]) - r)) {
        best = k;
      }
    }
    if (best != reference.size()) {
      taken[best] = true;
      ++matchedReported;
    }
  }
  size_t scored = 0, matchedScored = 0;
  for (size_t k = 0; k < reference.size(); ++k) {
    if (reference[k] < firstScored) continue;
    ++scored;
    if (taken[k]) ++matchedScored;
  }

  // Heart rate per minute: the reference from the mean of its RR intervals
  // that end in the minute, the analyser's the mean of the rates it reported
  // at R peaks in the minute.
  const int64_t minute = 60 * static_cast<int64_t>(samplingRate);
  std::map<int64_t, std::pair<double, int>> referenceRr, reportedRate;
  for (size_t k = 1; k < reference.size(); ++k) {
    auto& slot = referenceRr[reference[k] / minute];
    slot.first += static_cast<double>(reference[k] - reference[k - 1]);
    ++slot.second;
  }
  for (const Beat& beat : beats) {
    auto& slot = reportedRate[static_cast<int64_t>(beat.results.rPeakIndex) / minute];
    slot.first += beat.results.heartRateBpm;
    ++slot.second;
  }
  std::vector<double> errors;
  for (const auto& [m, reported] : reportedRate) {
    const auto ref = referenceRr.find(m);
    if (ref == referenceRr.end()) continue;
    const double referenceBpm = 60.0 * samplingRate / (ref->second.first / ref->second.second);
    errors.push_back(std::fabs(reported.first / reported.second - referenceBpm));
  }

  Accuracy a;
  a.reported = beats.size();
  a.references = scored;
  a.sensitivity = scored == 0 ? 0.0 : static_cast<double>(matchedScored) / scored;
  a.positivePredictivity =
      beats.empty() ? 0.0 : static_cast<double>(matchedReported) / beats.size();
  a.heartRateErrorBpm = Median(errors);
  return a;
}

template <class Case>
std::string RateName(const ::testing::TestParamInfo<Case>& p) {
  return std::to_string(p.param.samplingRate) + "Hz";
}

// Figures measured on MIT-BIH record 100 with the detection rules as they
// stand. The rules are fixed, so the figures must not move: a change beyond
// the small margins means the detection changed.
struct AccuracyCase {
  int samplingRate;
  double sensitivity;
  double positivePredictivity;
  double heartRateErrorBpm;
};

void PrintTo(const AccuracyCase& c, std::ostream* out) { *out << c.samplingRate << " Hz"; }

constexpr AccuracyCase kMitBih100[] = {
    {250, 0.3400, 1.0000, 0.253},
    {500, 0.8141, 0.9995, 0.098},
    {1000, 0.8879, 0.9995, 0.072},
};

class MitBih100Accuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(MitBih100Accuracy, MatchesTheReferenceBeatsAsMeasured) {
  const AccuracyCase& c = GetParam();
  const auto volts = LoadEcgVolts("mitdb100", c.samplingRate);
  const auto reference = LoadReferenceBeats("mitdb100", c.samplingRate);

  const HostRun stream = RunByHops(volts, c.samplingRate);
  const Accuracy a = Evaluate(stream.beats, reference, c.samplingRate);
  RecordProperty("accuracy", ::testing::PrintToString(a));
  std::cout << "mitdb100 at " << c.samplingRate << " Hz: " << a << "\n";

  EXPECT_FALSE(stream.corrupted);
  EXPECT_NEAR(a.sensitivity, c.sensitivity, 0.002);
  EXPECT_NEAR(a.positivePredictivity, c.positivePredictivity, 0.002);
  EXPECT_NEAR(a.heartRateErrorBpm, c.heartRateErrorBpm, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Rates, MitBih100Accuracy, ::testing::ValuesIn(kMitBih100),
                         RateName<AccuracyCase>);

// ---- Other recordings -------------------------------------------------------

struct RateCase {
  int samplingRate;
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << c.samplingRate << " Hz"; }

constexpr RateCase kRates[] = {{250}, {500}, {1000}};

// PTB s0010: 31 s of a real ECG with strong 50 Hz mains interference, which
// the band-stop filter removes. The rhythm is regular at about 102 bpm (42
// beats in the 25 s after training); mains left in the signal would show as
// extra beats and higher rates.
class Ptb50Hz : public ::testing::TestWithParam<RateCase> {};

TEST_P(Ptb50Hz, GivesPlausibleHeartRates) {
  const int rate = GetParam().samplingRate;
  const HostRun stream = RunByHops(LoadEcgVolts("ptb_s0010", rate), rate);
  EXPECT_FALSE(stream.corrupted);
  ASSERT_GE(stream.beats.size(), 15u);
  for (const Beat& beat : stream.beats) {
    SCOPED_TRACE(testing::Message() << "beat at sample " << beat.results.rPeakIndex);
    EXPECT_GE(beat.results.heartRateBpm, 90.0);
    EXPECT_LE(beat.results.heartRateBpm, 115.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, Ptb50Hz, ::testing::ValuesIn(kRates), RateName<RateCase>);

// MGH/MF 03700181, lead MCL1: the QRS complexes point downwards. Training
// must notice it, and beats must still be found.
class DownwardQrs : public ::testing::TestWithParam<RateCase> {};

TEST_P(DownwardQrs, SetsInvertedAndDetectsBeats) {
  const int rate = GetParam().samplingRate;
  const auto volts = LoadEcgVolts("mghdb_03700181", rate);
  bool inverted = false;
  const auto readInverted = [&](_TavrinMathLib* lib, int64_t processedTo) {
    if (processedTo == 6 * rate)
      inverted =
          QVMath::Tavrin::MathLibTestAccess::inverted(QVMath::Tavrin::MathLibTestAccess::Of(lib));
  };
  const HostRun stream =
      RunRecord(volts, rate, static_cast<size_t>(rate / 10), volts.size(), readInverted);
  EXPECT_TRUE(inverted);
  EXPECT_FALSE(stream.corrupted);
  // Nearly every beat is found: as many as the median rate implies over the
  // record after training.
  std::vector<double> rates;
  for (const Beat& beat : stream.beats) rates.push_back(beat.results.heartRateBpm);
  const double medianBpm = Median(rates);
  const double seconds = static_cast<double>(volts.size()) / rate - 6.0;
  std::cout << "mghdb_03700181 at " << rate << " Hz: " << stream.beats.size() << " beats, median "
            << medianBpm << " bpm\n";
  EXPECT_GE(medianBpm, 40.0);
  EXPECT_LE(medianBpm, 150.0);
  EXPECT_GE(static_cast<double>(stream.beats.size()), 0.95 * seconds * medianBpm / 60.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, DownwardQrs, ::testing::ValuesIn(kRates), RateName<RateCase>);

// short_test01 holds eight seconds: two seconds of detection after training,
// room for three beats and far too few for the RR histogram. Nothing may fail,
// restart or read out of bounds on the way.
class ShortRecord : public ::testing::TestWithParam<RateCase> {};

TEST_P(ShortRecord, EndsBeforeTheHistogramWithoutFaults) {
  const int rate = GetParam().samplingRate;
  const auto volts = LoadEcgVolts("short_test01", rate);
  ASSERT_EQ(volts.size(), static_cast<size_t>(8 * rate));
  const HostRun stream = RunByHops(volts, rate);
  EXPECT_FALSE(stream.corrupted);
  EXPECT_EQ(stream.beats.size(), 3u);  // as measured
  for (const Beat& beat : stream.beats) {
    SCOPED_TRACE(testing::Message() << "beat at sample " << beat.results.rPeakIndex);
    EXPECT_GE(beat.results.rPeakIndex, 6 * rate);
    EXPECT_LT(beat.results.rPeakIndex, 8 * rate);
    EXPECT_GE(beat.results.heartRateBpm, 60.0);
    EXPECT_LE(beat.results.heartRateBpm, 120.0);
    EXPECT_EQ(beat.results.modeS, 0.0);
    EXPECT_EQ(beat.results.stressIndex, 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ShortRecord, ::testing::ValuesIn(kRates), RateName<RateCase>);

// ---- Block size ---------------------------------------------------------------

// How the host cuts the signal into blocks must not change what the analyser
// reports. The first minutes of record 100 hold training, hundreds of beats,
// a full RR histogram and thousands of trims of the sample buffer.
enum class Outcome {
  kExact,             // every call as with one-sample pushes; no restart
  kExactUntilFlag,    // as kExact until the flag rises, which it must; then
                      // only real beats
  kRealBeatsAndFlag,  // only real beats, and the flag rises
};

struct BlockCase {
  int samplingRate;
  size_t blockSamples;
  Outcome outcome = Outcome::kExact;
};

void PrintTo(const BlockCase& c, std::ostream* out) {
  *out << c.samplingRate << " Hz in blocks of " << c.blockSamples;
}

std::string BlockName(const ::testing::TestParamInfo<BlockCase>& p) {
  return std::to_string(p.param.samplingRate) + "Hz_blocks_of_" +
         std::to_string(p.param.blockSamples);
}

// Bit for bit: where the host splits the samples changes no result.
void ExpectSameBeat(const Results& actual, const Results& expected) {
  const Reading a{actual, false, false};
  const Reading e{expected, false, false};
  EXPECT_TRUE(tavrin_test::SameBits(a, e))
      << "\n  read:     " << Describe(a) << "\n  expected: " << Describe(e);
}

// The beats a reference run reported after processing past previousTo and up
// to processedTo, as [first, next); next is one past the last beat reported
// up to processedTo.
std::pair<std::vector<Beat>::const_iterator, std::vector<Beat>::const_iterator> BeatsBetween(
    const HostRun& reference, int samplingRate, int64_t previousTo, int64_t processedTo) {
  const auto isLater = [&](int64_t to, const Beat& b) {
    return to < ProcessedTo(b.pushed, samplingRate);
  };
  const auto next =
      std::upper_bound(reference.beats.begin(), reference.beats.end(), processedTo, isLater);
  const auto isEarlier = [&](const Beat& b, int64_t to) {
    return ProcessedTo(b.pushed, samplingRate) <= to;
  };
  return {std::lower_bound(reference.beats.begin(), next, previousTo, isEarlier), next};
}

class BlockSize : public ::testing::TestWithParam<BlockCase> {
 protected:
  static size_t Samples(int rate) { return static_cast<size_t>(180 * rate); }

  static const std::vector<double>& Record(int rate) {
    static std::map<int, std::vector<double>> records;
    auto& volts = records[rate];
    if (volts.empty()) volts = LoadEcgVolts("mitdb100", rate);
    return volts;
  }

  // The reference: one hop per push.
  static const HostRun& ByHops(int rate) {
    static std::map<int, HostRun> runs;
    auto found = runs.find(rate);
    if (found == runs.end()) {
      found = runs.emplace(rate, RunRecord(Record(rate), rate, static_cast<size_t>(rate / 10),
                                           Samples(rate)))
                  .first;
    }
    return found->second;
  }
};

class SmallBlocks : public BlockSize {};

TEST_P(SmallBlocks, ReportTheSameBeatsAsOneHopPerPush) {
  const BlockCase& c = GetParam();
  const HostRun& reference = ByHops(c.samplingRate);
  ASSERT_GT(reference.beats.size(), 40u);
  ASSERT_NE(reference.beats.back().results.modeS, 0.0) << "the histogram was never filled";

  const HostRun stream =
      RunRecord(Record(c.samplingRate), c.samplingRate, c.blockSamples, Samples(c.samplingRate));
  EXPECT_EQ(stream.corrupted, reference.corrupted);
  ASSERT_EQ(stream.beats.size(), reference.beats.size());
  for (size_t k = 0; k < stream.beats.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "beat " << k);
    // Each beat is read after the same processing step.
    EXPECT_EQ(ProcessedTo(stream.beats[k].pushed, c.samplingRate),
              ProcessedTo(reference.beats[k].pushed, c.samplingRate));
    ExpectSameBeat(stream.beats[k].results, reference.beats[k].results);
  }
}

constexpr BlockCase kSmallBlocks[] = {{250, 1}, {250, 7}, {500, 7}, {1000, 1}, {1000, 7}};

INSTANTIATE_TEST_SUITE_P(Record100, SmallBlocks, ::testing::ValuesIn(kSmallBlocks), BlockName);

// A block of many hops runs several steps in one call: the flag is up when
// any of them accepted a beat, and the getters show the last of those beats.
class LargeBlocks : public BlockSize {};

TEST_P(LargeBlocks, ShowTheLastBeatOfEachCall) {
  const BlockCase& c = GetParam();
  const HostRun& reference = ByHops(c.samplingRate);
  ASSERT_GT(reference.beats.size(), 40u);

  size_t calls = 0, callsWithSeveralBeats = 0;
  int64_t previousTo = 0;
  const auto check = [&](_TavrinMathLib* lib, int64_t processedTo) {
    ++calls;
    // The last beat of the one-hop run reported up to the same position.
    const auto [first, next] = BeatsBetween(reference, c.samplingRate, previousTo, processedTo);
    const bool newBeats = first != next;
    if (next - first > 1) ++callsWithSeveralBeats;
    previousTo = processedTo;
    SCOPED_TRACE(testing::Message() << "call " << calls << ", processed to " << processedTo);
    EXPECT_EQ(TavrinMathLibRRdetected(lib), newBeats);
    if (next == reference.beats.begin()) return;
    ExpectSameBeat(ReadResults(lib), std::prev(next)->results);
  };
  RunRecord(Record(c.samplingRate), c.samplingRate, c.blockSamples, Samples(c.samplingRate), check);
  EXPECT_GT(callsWithSeveralBeats, 0u);
}

constexpr BlockCase kLargeBlocks[] = {{250, 1000}, {500, 1000}, {1000, 1000}};

INSTANTIATE_TEST_SUITE_P(Record100, LargeBlocks, ::testing::ValuesIn(kLargeBlocks), BlockName);

// ---- Blocks at the host's limit and beyond -------------------------------------

// A host may push up to 15000 - hop - 1 samples at a time (14974, 14949 and
// 14899 at 250, 500 and 1000 Hz), and then every block size gives exactly
// what one-sample pushes give (split_invariance_test). The buffer has room
// for a little more, so blocks just past the limit are exact too. Blocks far
// beyond it overflow the buffer after training: the analyser restarts with
// the flag instead of reporting anything else than one-sample pushes report,
// and then trains again on the newest samples, whose beats are real beats. A
// first block bigger than the buffer's room (30000 samples) leaves no room
// for the first six seconds: training runs on the newest samples.
class BigBlocks : public BlockSize {
 protected:
  // Several full-buffer trims with the biggest blocks, and dozens of beats.
  static size_t Samples(int rate) {
    return std::max<size_t>(80000, 120 * static_cast<size_t>(rate));
  }

  static const HostRun& OneSampleAtATime(int rate) {
    static std::map<int, HostRun> runs;
    auto found = runs.find(rate);
    if (found == runs.end())
      found = runs.emplace(rate, RunRecord(Record(rate), rate, 1, Samples(rate))).first;
    return found->second;
  }
};

TEST_P(BigBlocks, ReportWhatOneSamplePushesReportOrRestartWithTheFlag) {
  const BlockCase& c = GetParam();
  const HostRun& reference = OneSampleAtATime(c.samplingRate);
  ASSERT_GT(reference.beats.size(), 40u);
  ASSERT_FALSE(reference.corrupted);
  const std::vector<int64_t> annotated = LoadReferenceBeats("mitdb100", c.samplingRate);

  bool flagged = false;
  size_t calls = 0, comparedBeats = 0;
  int64_t previousTo = 0;
  const auto check = [&](_TavrinMathLib* lib, int64_t processedTo) {
    ++calls;
    SCOPED_TRACE(testing::Message() << "call " << calls << ", processed to " << processedTo);
    flagged = flagged || TavrinMathLibInitialSignalCorrupted(lib);
    const bool detected = TavrinMathLibRRdetected(lib);
    if (flagged || c.outcome == Outcome::kRealBeatsAndFlag) {
      EXPECT_NE(c.outcome, Outcome::kExact) << "restarted with a block that fits";
      if (!detected) return;
      // Trained on other samples than the reference run, so beats may differ
      // from its; but each lies on an annotated beat of the record. The
      // R-peak index counts from the first sample after the last restart.
      QVMath::Tavrin::MathLib& m = Access::Of(lib);
      const int64_t pushed =
          std::min<int64_t>(static_cast<int64_t>(calls * c.blockSamples), Samples(c.samplingRate));
      const int64_t start =
          pushed - Access::samplesDropped(m) - static_cast<int64_t>(Access::rawData(m).size());
      const double r = TavrinMathGetLastRpeakIndex(lib) + static_cast<double>(start);
      const auto near = std::lower_bound(annotated.begin(), annotated.end(),
                                         static_cast<int64_t>(r - 0.15 * c.samplingRate));
      EXPECT_TRUE(near != annotated.end() &&
                  static_cast<double>(*near) <= r + 0.15 * c.samplingRate)
          << "R-peak " << r << " of the record lies on no annotated beat";
      ++comparedBeats;
      return;
    }
    const auto [first, next] = BeatsBetween(reference, c.samplingRate, previousTo, processedTo);
    previousTo = processedTo;
    EXPECT_EQ(detected, first != next);
    if (next == reference.beats.begin() || !detected) return;
    ExpectSameBeat(ReadResults(lib), std::prev(next)->results);
    ++comparedBeats;
  };
  RunRecord(Record(c.samplingRate), c.samplingRate, c.blockSamples, Samples(c.samplingRate), check);
  EXPECT_EQ(flagged, c.outcome != Outcome::kExact);
  EXPECT_GT(comparedBeats, 0u);
}

// Every rate: the limit itself (the first size the header does not allow),
// the size after it, and sizes far beyond.
std::vector<BlockCase> BigBlockCases() {
  std::vector<BlockCase> cases;
  for (const int rate : {250, 500, 1000}) {
    const size_t limit = 15000 - static_cast<size_t>(rate / 10);
    cases.push_back({rate, limit, Outcome::kExact});
    cases.push_back({rate, limit + 1, Outcome::kExact});
    cases.push_back({rate, 20000, Outcome::kExactUntilFlag});
    cases.push_back({rate, 30000, Outcome::kExactUntilFlag});
    cases.push_back({rate, 40000, Outcome::kRealBeatsAndFlag});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Record100, BigBlocks, ::testing::ValuesIn(BigBlockCases()), BlockName);

}  // namespace
