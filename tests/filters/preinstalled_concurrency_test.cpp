// The catalogue functions called from many threads at once, in a process that
// has not used the catalogue before, so the threads race to build its index.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tavrin_utils.h"

namespace {

constexpr int kThreads = 8;
constexpr int kEntries = 151;

// What one thread saw; checked on the main thread.
struct Outcome {
  int count = 0;
  bool countError = true;
  bool listError = true;
  std::vector<_FilterParam> records;
  int filtersMade = 0;
  int filterErrors = 0;
  double response = 0.0;
};

void UseCatalogue(std::atomic<int>& ready, Outcome& out) {
  // Start together: every thread spins until all have arrived.
  ready.fetch_add(1);
  while (ready.load() < kThreads) std::this_thread::yield();

  get_preinstalled_filter_count(&out.count, &out.countError);
  out.records.resize(kEntries);
  get_preinstalled_filter_list(out.records.data(), &out.listError);
  for (const _FilterParam& record : out.records) {
    bool error = true;
    TFilterHandle* f = create_TFilter_by_param(record, &error);
    if (error || f == nullptr) {
      ++out.filterErrors;
      continue;
    }
    ++out.filtersMade;
    out.response += TFilter_Filter(f, 1.0, &error);
    delete_TFilter(f, &error);
  }
}

TEST(CatalogueConcurrency, FirstUseFromEightThreads) {
  std::atomic<int> ready{0};
  std::vector<Outcome> outcomes(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back(UseCatalogue, std::ref(ready), std::ref(outcomes[t]));
  }
  for (std::thread& t : threads) t.join();

  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    const Outcome& o = outcomes[t];
    EXPECT_FALSE(o.countError);
    EXPECT_EQ(o.count, kEntries);
    EXPECT_FALSE(o.listError);
    ASSERT_EQ(o.records.size(), static_cast<size_t>(kEntries));
    EXPECT_EQ(o.records[0].kind, BandPass);
    EXPECT_EQ(o.records[0].frequency, 11.0);
    EXPECT_EQ(o.records[kEntries - 1].kind, LowPass);
    EXPECT_EQ(o.records[kEntries - 1].samplingRate, 250);
    EXPECT_EQ(o.records[kEntries - 1].frequency, 9.0);
    EXPECT_EQ(o.filtersMade, kEntries);
    EXPECT_EQ(o.filterErrors, 0);
    // Every thread made the same filters, so the sums agree to the bit.
    EXPECT_EQ(o.response, outcomes[0].response);
    for (int i = 0; i < kEntries; ++i) {
      EXPECT_EQ(o.records[i].kind, outcomes[0].records[i].kind);
      EXPECT_EQ(o.records[i].samplingRate, outcomes[0].records[i].samplingRate);
      EXPECT_EQ(o.records[i].frequency, outcomes[0].records[i].frequency);
    }
  }
}

}  // namespace
