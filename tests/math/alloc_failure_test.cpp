// Every allocation the analyser makes may fail: the C functions must return
// normally, and the analyser must work again once memory is back (after the
// host's reset at the latest). This program replaces the global allocation
// functions to fail the n-th allocation from a chosen point on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "support/analyser_host.h"
#include "support/synthetic_beats.h"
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

// The beats reported over volts[from, to), pushed 25 samples at a time. The
// host's own allocation, made before its first push, may be the one that
// fails: then memory is back at once and the host starts again.
size_t CountBeats(_TavrinMathLib* lib, const std::vector<double>& volts, size_t from, size_t to) {
  try {
    return tavrin_test::RunHost(lib, volts.data() + from, to - from, 25).beats.size();
  } catch (const std::bad_alloc&) {
    return tavrin_test::RunHost(lib, volts.data() + from, to - from, 25).beats.size();
  }
}

// Once memory is back, either detection resumes by itself or the
// corrupted-start flag tells the host to reset; after that reset it resumes.
void ExpectRecovery(_TavrinMathLib* lib, const std::vector<double>& volts, size_t from) {
  const size_t middle = from + (volts.size() - from) / 2;
  const size_t beats = CountBeats(lib, volts, from, middle);
  EXPECT_TRUE(beats > 10 || TavrinMathLibInitialSignalCorrupted(lib))
      << beats << " beats and the flag down: the failure went unnoticed";
  TavrinMathLibResetDataProcess(lib);
  EXPECT_GT(CountBeats(lib, volts, middle, volts.size()), 20u);
}

TEST(AllocationFailureTest, NoCallFailsAndTheAnalyserRecovers) {
  const auto ecg = tavrin_test::MakeSyntheticBeats(250, 70.0);
  // Set-up makes about 80 allocations and the first 4000 samples about 30
  // (the sample buffers are allocated with the analyser).
  for (long n = 0; n < 900; ++n) {
    SCOPED_TRACE(n);
    tavrin_test::AnalyserPtr lib(createTavrinMathLib(250, 1500, 4));
    ASSERT_NE(lib, nullptr);
    allocationsUntilFailure = n;
    TavrinMathLibInitFilter(lib.get());
    CountBeats(lib.get(), ecg.volts, 0, 4000);
    allocationsUntilFailure = -1;
    ExpectRecovery(lib.get(), ecg.volts, 4000);
  }
}

// The host's reset rebuilds the filters mid-stream; any of its allocations
// may fail.
TEST(AllocationFailureTest, AFailedResetIsReportedAndTheNextOneRebuilds) {
  const auto ecg = tavrin_test::MakeSyntheticBeats(250, 70.0);
  for (long n = 0; n < 120; ++n) {
    SCOPED_TRACE(n);
    tavrin_test::AnalyserPtr lib = tavrin_test::MakeAnalyser(250, 1500, 4);
    ASSERT_NE(lib, nullptr);
    ASSERT_GT(CountBeats(lib.get(), ecg.volts, 0, 4000), 2u);
    allocationsUntilFailure = n;
    TavrinMathLibResetDataProcess(lib.get());
    allocationsUntilFailure = -1;
    ExpectRecovery(lib.get(), ecg.volts, 4000);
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
