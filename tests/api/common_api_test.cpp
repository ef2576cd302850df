// The analyser family of the C interface, used as a host uses it through the
// shared library: null handles, the push arguments and the setter's filter.
#include <gtest/gtest.h>

#include <vector>

#include "math/tavrin_math_testing.h"
#include "support/analyser_host.h"
#include "support/case_name.h"
#include "support/sample_arrays.h"
#include "support/synthetic_beats.h"
#include "tavrin_utils.h"

namespace {

using Access = QVMath::Tavrin::MathLibTestAccess;

// Pairs a case name, which CaseName turns into the test name, with one getter of the C interface
// that takes the analyser handle.
struct NullGetterCase {
  const char* name;
  double (*getter)(_TavrinMathLib*);
};

// Each of these seven getters must return 0.0 when handed a null handle.
const NullGetterCase kNullGetterCases[] = {
    {"pressure_index", TavrinMathLibGetPressureIndex},
    {"rr", TavrinMathLibGetRR},
    {"last_r_peak_index", TavrinMathGetLastRpeakIndex},
    {"heart_rate", TavrinMathLibGetHR},
    {"moda", TavrinMathLibGetModa},
    {"ampl_moda", TavrinMathLibGetAmplModa},
    {"variation_dist", TavrinMathLibGetVariationDist},
};

class NullGetterTest : public ::testing::TestWithParam<NullGetterCase> {};

TEST_P(NullGetterTest, ReturnsZero) { EXPECT_EQ(GetParam().getter(nullptr), 0.0); }

INSTANTIATE_TEST_SUITE_P(Getters, NullGetterTest, ::testing::ValuesIn(kNullGetterCases),
                         tavrin_test::CaseName());

// On a null handle, the corrupted flag reads true while the new-beat flag reads false. Every other
// call here must simply return, so the test passes if the process survives.
TEST(NullHandleTest, FlagsAndOperationsDoNothing) {
  EXPECT_TRUE(TavrinMathLibInitialSignalCorrupted(nullptr));
  EXPECT_FALSE(TavrinMathLibRRdetected(nullptr));
  const double samples[] = {0.001, 0.002};
  freeTavrinMathLib(nullptr);
  TavrinMathLibInitFilter(nullptr);
  TavrinMathLibPushData(nullptr, samples, 2);
  TavrinMathLibProcessDataArr(nullptr);
  TavrinMathLibResetDataProcess(nullptr);
  TavrinMathLibSetRRchecked(nullptr);
  TavrinMathLibSetPressureAverage(nullptr, 3);
  TavrinMathLibClearData(nullptr);
}

class CommonApiTest : public ::testing::Test {
 protected:
  // The analyser runs at 250 Hz, trains on 1500 samples (six seconds) and keeps 10 RR intervals in
  // its histogram.
  CommonApiTest() : lib(createTavrinMathLib(250, 1500, 10)) {}
  ~CommonApiTest() override { freeTavrinMathLib(lib); }
  // Copying is deleted so that only the destructor frees the handle, and only once.
  CommonApiTest(const CommonApiTest&) = delete;
  CommonApiTest& operator=(const CommonApiTest&) = delete;

  // Reaches the analyser's raw sample store through the test access class, which the C interface
  // does not expose.
  QVMath::Tavrin::SampleArray& Buffer() { return Access::rawData(Access::Of(lib)); }

  _TavrinMathLib* lib;
};

TEST_F(CommonApiTest, CreationGivesAFreshAnalyser) {
  ASSERT_NE(lib, nullptr);
  EXPECT_FALSE(TavrinMathLibInitialSignalCorrupted(lib));
  EXPECT_FALSE(TavrinMathLibRRdetected(lib));
  EXPECT_EQ(TavrinMathGetLastRpeakIndex(lib), 0.0);
}

// Pushes with a zero count or a null pointer add nothing. A real push appends its samples scaled
// by 10^6 (0.001 becomes 1000.0, 0.5 becomes 500000.0). Changing samples[0] afterwards leaves the
// buffer unchanged, which shows the samples were copied.
TEST_F(CommonApiTest, PushCopiesTheCallersSamples) {
  std::vector<double> samples = {0.001, -0.002, 0.5};
  TavrinMathLibPushData(lib, samples.data(), 0);
  TavrinMathLibPushData(lib, nullptr, 0);
  TavrinMathLibPushData(lib, nullptr, 3);
  EXPECT_TRUE(Buffer().empty());
  TavrinMathLibPushData(lib, samples.data(), samples.size());
  TavrinMathLibPushData(lib, samples.data(), samples.size());
  samples[0] = 9.0;
  EXPECT_EQ(Buffer(), (std::vector<double>{1000.0, -2000.0, 500000.0, 1000.0, -2000.0, 500000.0}));
}

// Counts of 0 and -4 are both ignored, so the default of 6 stays.
TEST_F(CommonApiTest, PressureAverageIgnoresCountsBelowOne) {
  QVMath::Tavrin::MathLib& m = Access::Of(lib);
  TavrinMathLibSetPressureAverage(lib, 0);
  TavrinMathLibSetPressureAverage(lib, -4);
  EXPECT_EQ(Access::pressureAverage(m), 6);
  TavrinMathLibSetPressureAverage(lib, 1);
  EXPECT_EQ(Access::pressureAverage(m), 1);
  TavrinMathLibSetPressureAverage(lib, 40);
  EXPECT_EQ(Access::pressureAverage(m), 40);
}

// The host's reset starts training over: the RR interval, heart rate and
// histogram values stay readable, the last R-peak index reads 0, and both
// flags are lowered.
TEST_F(CommonApiTest, TheHostsResetKeepsTheResultsButNotTheRPeakIndex) {
  TavrinMathLibInitFilter(lib);
  const auto ecg = tavrin_test::MakeSyntheticBeats(250, 60.0);
  tavrin_test::RunHost(lib, ecg.volts, 25);
  const tavrin_test::Results before = tavrin_test::ReadResults(lib);
  // Both values must be non-zero before the reset, or zeroing the R-peak index would go unseen.
  ASSERT_NE(before.rPeakIndex, 0.0);
  ASSERT_NE(before.stressIndex, 0.0);
  // Both flags are forced up so that the reset has to lower them.
  Access::signalCorrupted(Access::Of(lib)) = true;
  Access::rrDetected(Access::Of(lib)) = true;

  TavrinMathLibResetDataProcess(lib);
  tavrin_test::Results expected = before;
  expected.rPeakIndex = 0.0;
  const tavrin_test::Reading after = tavrin_test::ReadAll(lib);
  const tavrin_test::Reading wanted{expected, false, false};
  EXPECT_TRUE(tavrin_test::SameBits(after, wanted))
      << "read:     " << Describe(after) << "\nexpected: " << Describe(wanted);
}

// The 2000 zero samples exceed the 1500-sample training span before processing. After clearing,
// the filter list must be null and the buffer empty, so the fixture's later free releases nothing
// a second time.
TEST_F(CommonApiTest, ClearThenFreeReleasesEverythingOnce) {
  TavrinMathLibInitFilter(lib);
  const std::vector<double> samples(2000, 0.0);
  TavrinMathLibPushData(lib, samples.data(), samples.size());
  TavrinMathLibProcessDataArr(lib);
  TavrinMathLibClearData(lib);
  EXPECT_EQ(Access::filterList(Access::Of(lib)), nullptr);
  EXPECT_TRUE(Buffer().empty());
}

}  // namespace
