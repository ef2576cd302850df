// Every allocation the analyser makes may fail: the C functions must return
// normally, and the analyser must work again once memory is back (after the
// host's reset at the latest). This program replaces the global allocation
// functions to fail the n-th allocation from a chosen point on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "math/synthetic_beats.h"
#include "tavrin_utils.h"

namespace {
long allocationsUntilFailure = -1;  // -1: never fail
}  // namespace

void* operator new(std::size_t size) {
  if (allocationsUntilFailure == 0) {
    allocationsUntilFailure = -1;
    throw std::bad_alloc();
  }
  if (allocationsUntilFailure > 0) --allocationsUntilFailure;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

int CountBeats(_TavrinMathLib* lib, const std::vector<double>& volts, size_t from, size_t to) {
  int beats = 0;
  for (size_t at = from; at < to; at += 25) {
    TavrinMathLibPushData(lib, volts.data() + at, 25);
    TavrinMathLibProcessDataArr(lib);
    if (TavrinMathLibRRdetected(lib)) ++beats;
    TavrinMathLibSetRRchecked(lib);
  }
  return beats;
}

// Once memory is back, either detection resumes by itself or the
// corrupted-start flag tells the host to reset; after that reset it resumes.
void ExpectRecovery(_TavrinMathLib* lib, const std::vector<double>& volts, size_t from) {
  const size_t middle = from + (volts.size() - from) / 2;
  const int beats = CountBeats(lib, volts, from, middle);
  EXPECT_TRUE(beats > 10 || TavrinMathLibInitialSignalCorrupted(lib))
      << beats << " beats and the flag down: the failure went unnoticed";
  TavrinMathLibResetDataProcess(lib);
  EXPECT_GT(CountBeats(lib, volts, middle, volts.size()), 20);
}

TEST(AllocationFailureTest, NoCallFailsAndTheAnalyserRecovers) {
  const auto ecg = tavrin_test::MakeSyntheticBeats(250, 70.0);
  // Set-up makes about 80 allocations and the first 4000 samples about 30
  // (the sample buffers are allocated with the analyser).
  for (long n = 0; n < 900; ++n) {
    SCOPED_TRACE(n);
    _TavrinMathLib* lib = createTavrinMathLib(250, 1500, 4);
    ASSERT_NE(lib, nullptr);
    allocationsUntilFailure = n;
    TavrinMathLibInitFilter(lib);
    CountBeats(lib, ecg.volts, 0, 4000);
    allocationsUntilFailure = -1;
    ExpectRecovery(lib, ecg.volts, 4000);
    freeTavrinMathLib(lib);
  }
}

// The host's reset rebuilds the filters mid-stream; any of its allocations
// may fail.
TEST(AllocationFailureTest, AFailedResetIsReportedAndTheNextOneRebuilds) {
  const auto ecg = tavrin_test::MakeSyntheticBeats(250, 70.0);
  for (long n = 0; n < 120; ++n) {
    SCOPED_TRACE(n);
    _TavrinMathLib* lib = createTavrinMathLib(250, 1500, 4);
    ASSERT_NE(lib, nullptr);
    TavrinMathLibInitFilter(lib);
    ASSERT_GT(CountBeats(lib, ecg.volts, 0, 4000), 2);
    allocationsUntilFailure = n;
    TavrinMathLibResetDataProcess(lib);
    allocationsUntilFailure = -1;
    ExpectRecovery(lib, ecg.volts, 4000);
    freeTavrinMathLib(lib);
  }
}

TEST(AllocationFailureTest, CreationReturnsNullWhenItCannotAllocate) {
  allocationsUntilFailure = 0;
  _TavrinMathLib* lib = createTavrinMathLib(250, 1500, 4);
  allocationsUntilFailure = -1;
  EXPECT_EQ(lib, nullptr);
  allocationsUntilFailure = 1;  // the analyser itself, then its first sample buffer
  lib = createTavrinMathLib(250, 1500, 4);
  allocationsUntilFailure = -1;
  EXPECT_EQ(lib, nullptr);
}

}  // namespace
