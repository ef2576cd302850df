// The same samples give the same results however the host splits them: with
// every push processed and below 15000 - hop samples, every getter and both
// flags after every call equal, bit for bit, what the samples pushed one at a
// time (each processed) give after the same sample. Restarts included: the
// samples after the one where one-sample pushes restart are the first of the
// new start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "math/tavrin_math_testing.h"
#include "support/analyser_host.h"
#include "support/ecg_records.h"
#include "support/synthetic_beats.h"
#include "tavrin_utils.h"

namespace {

using Access = QVMath::Tavrin::MathLibTestAccess;
using tavrin_test::AnalyserPtr;
using tavrin_test::Reading;

constexpr int kHistogramIntervals = 50;

// ---- Signals -------------------------------------------------------------------

enum class Signal {
  kRecordings,  // every recording of the project at the rate, end to end, twice
  kIrregular,   // synthetic: wandering RR, ectopic and missed beats
  kLeadOff,     // the irregular rhythm with lead-off gaps and a flat stretch
};

const char* SignalName(Signal s) {
  switch (s) {
    case Signal::kRecordings:
      return "recordings";
    case Signal::kIrregular:
      return "irregular";
    case Signal::kLeadOff:
      return "lead_off";
  }
  return "?";
}

std::vector<double> MakeSignal(Signal signal, int rate) {
  std::vector<double> volts;
  switch (signal) {
    case Signal::kRecordings:
      // Almost two hours: joins between recordings make jumps in the signal,
      // and the noisy ones make the analyser restart now and then.
      for (int round = 0; round < 2; ++round) {
        for (const char* record :
             {"mitdb100", "chal2015_a103l", "mghdb_03700181", "ptb_s0010", "short_test01"}) {
          const std::vector<double> part = tavrin_test::LoadEcgVolts(record, rate);
          volts.insert(volts.end(), part.begin(), part.end());
        }
      }
      break;
    case Signal::kIrregular:
      volts = tavrin_test::MakeIrregularBeats(rate, 1200.0, 7u).volts;
      break;
    case Signal::kLeadOff: {
      // A second of NaN during detection restarts it, and the NaN left after
      // the restart makes the next training restart too. Half a second of
      // NaN and then flat signal: detection restarts, and training on the
      // flat stretch finds too few reference peaks and restarts again.
      volts = tavrin_test::MakeIrregularBeats(rate, 600.0, 11u).volts;
      const auto at = [&](double seconds) {
        return volts.begin() + static_cast<std::ptrdiff_t>(seconds * rate);
      };
      const double nan = std::numeric_limits<double>::quiet_NaN();
      std::fill(at(300.0), at(301.0), nan);
      std::fill(at(400.0), at(400.5), nan);
      std::fill(at(400.5), at(410.0), 0.0);
      break;
    }
  }
  return volts;
}

// ---- Splits ------------------------------------------------------------------

// Block sizes: one size throughout, or (0) sizes drawn from 1 to the largest
// push the header allows, spread evenly over their logarithm.
class Splitter {
 public:
  Splitter(std::size_t fixed, std::size_t largest) : fixed_(fixed), largest_(largest) {}
  std::size_t Next() {
    if (fixed_ != 0) return fixed_;
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    const double u = static_cast<double>(state_ >> 11) / 9007199254740992.0;
    return std::max<std::size_t>(
        1, static_cast<std::size_t>(std::exp(u * std::log(static_cast<double>(largest_)))));
  }

 private:
  std::size_t fixed_;
  std::size_t largest_;
  std::uint64_t state_ = 20261212u;
};

enum class Split { kHop, kPacket, kHundreds, kSeconds, kTenThousand, kLargest, kRandom };

const char* SplitName(Split s) {
  switch (s) {
    case Split::kHop:
      return "one_hop";
    case Split::kPacket:
      return "packets_of_32";
    case Split::kHundreds:
      return "blocks_of_317";
    case Split::kSeconds:
      return "three_seconds_and_7";
    case Split::kTenThousand:
      return "blocks_of_10000";
    case Split::kLargest:
      return "largest_allowed";
    case Split::kRandom:
      return "random_sizes";
  }
  return "?";
}

std::size_t LargestPush(int rate) { return static_cast<std::size_t>(15000 - rate / 10 - 1); }

std::size_t FixedSize(Split s, int rate) {
  switch (s) {
    case Split::kHop:
      return static_cast<std::size_t>(rate / 10);
    case Split::kPacket:
      return 32;
    case Split::kHundreds:
      return 317;
    case Split::kSeconds:
      return static_cast<std::size_t>(3 * rate + 7);
    case Split::kTenThousand:
      return 10000;  // 40 s at 250 Hz, 10 s at 1000 Hz
    case Split::kLargest:
      return LargestPush(rate);
    case Split::kRandom:
      return 0;
  }
  return 0;
}

constexpr Split kSplits[] = {Split::kHop,     Split::kPacket,      Split::kHundreds,
                             Split::kSeconds, Split::kTenThousand, Split::kLargest,
                             Split::kRandom};

// A host that pushes blocks of one split, each processed, and what it must
// read: the reading of the one-sample host at the block's last sample, with
// the flag up when that host accepted a beat since this one's last call and
// did not restart after it (a restart lowers the flag).
struct BlockHost {
  Split split;
  AnalyserPtr lib;
  Splitter sizes;
  std::size_t blockStart = 0;
  std::size_t blockEnd = 0;  // one past the block's last sample
  std::size_t calls = 0;
};

using SplitCase = std::tuple<Signal, int>;

std::string CaseLabel(const ::testing::TestParamInfo<SplitCase>& info) {
  return std::string(SignalName(std::get<0>(info.param))) + "_" +
         std::to_string(std::get<1>(info.param)) + "Hz";
}

class SplitInvariance : public ::testing::TestWithParam<SplitCase> {};

// The one-sample host runs once; every split's host follows it block by
// block and is compared at each of its calls.
TEST_P(SplitInvariance, EveryReadingAfterEveryCallEqualsOneSamplePushes) {
  const auto [signal, rate] = GetParam();
  const std::vector<double> volts = MakeSignal(signal, rate);
  const auto makeLib = [rate = rate] {
    return tavrin_test::MakeAnalyser(rate, 6 * rate, kHistogramIntervals);
  };

  AnalyserPtr single = makeLib();
  std::uint64_t beats = 0;
  bool restarted = false;
  // Samples pushed when the one-sample host last accepted a beat, and when it
  // last restarted: a restart empties its buffer, sample and all.
  std::size_t lastBeat = 0;
  std::size_t lastRestart = 0;
  std::uint64_t restarts = 0;
  const auto& buffer = Access::rawData(Access::Of(single.get()));
  std::vector<BlockHost> hosts;
  for (const Split split : kSplits) {
    hosts.push_back({split, makeLib(), Splitter(FixedSize(split, rate), LargestPush(rate))});
    BlockHost& h = hosts.back();
    h.blockEnd = std::min(h.sizes.Next(), volts.size());
  }

  for (std::size_t i = 0; i < volts.size(); ++i) {
    tavrin_test::PushOneByOne(single.get(), volts.data() + i, 1);
    if (TavrinMathLibRRdetected(single.get())) {
      ++beats;
      lastBeat = i + 1;
      TavrinMathLibSetRRchecked(single.get());
    }
    if (buffer.empty()) {
      lastRestart = i + 1;
      ++restarts;
    }
    bool read = false;
    Reading reference;
    for (BlockHost& h : hosts) {
      if (h.blockEnd != i + 1) continue;
      if (!read) {
        reference = tavrin_test::ReadAll(single.get());
        restarted = restarted || reference.corrupted;
        read = true;
      }
      SCOPED_TRACE(testing::Message() << SplitName(h.split) << ", call " << h.calls + 1
                                      << ", samples " << h.blockStart << " to " << i);
      const Reading before = tavrin_test::ReadAll(h.lib.get());
      TavrinMathLibPushData(h.lib.get(), volts.data() + h.blockStart, h.blockEnd - h.blockStart);
      const Reading afterPush = tavrin_test::ReadAll(h.lib.get());
      ASSERT_TRUE(tavrin_test::SameBits(afterPush, before))
          << "pushing changed a reading\n  before: " << Describe(before)
          << "\n  after:  " << Describe(afterPush);
      TavrinMathLibProcessDataArr(h.lib.get());
      ++h.calls;
      Reading expected = reference;
      expected.newBeat = lastBeat > h.blockStart && lastBeat > lastRestart;
      const Reading actual = tavrin_test::ReadAll(h.lib.get());
      ASSERT_TRUE(tavrin_test::SameBits(actual, expected))
          << "\n  read:     " << Describe(actual) << "\n  expected: " << Describe(expected);
      TavrinMathLibSetRRchecked(h.lib.get());
      h.blockStart = h.blockEnd;
      h.blockEnd = std::min(h.blockStart + h.sizes.Next(), volts.size());
    }
  }
  // What the signals are there to show: many beats, a filled histogram, and
  // restarts where the signal is broken.
  EXPECT_GT(beats, 400u);
  EXPECT_NE(TavrinMathLibGetPressureIndex(single.get()), 0.0);
  EXPECT_EQ(restarted, signal == Signal::kLeadOff);
  if (signal == Signal::kLeadOff) {
    EXPECT_GE(restarts, 4u);
  }
  for (const BlockHost& h : hosts) EXPECT_GT(h.calls, 2u) << SplitName(h.split);
}

INSTANTIATE_TEST_SUITE_P(Signals, SplitInvariance,
                         ::testing::Combine(::testing::Values(Signal::kRecordings,
                                                              Signal::kIrregular, Signal::kLeadOff),
                                            ::testing::Values(250, 500, 1000)),
                         CaseLabel);

}  // namespace
