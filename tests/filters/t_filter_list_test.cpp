// Filter lists: copies independent of their sources, chain order, deletion by
// identifier (through a seam that fixes identifiers) and array filtering.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "filters/t_filter.h"
#include "filters/t_filter_list.h"
#include "filters/t_filter_testing.h"

#include "support/filter_fixtures.h"

namespace {

using Filters::Impl::TFilter;
using tavrin_test::Buffer;
using Filters::Impl::TFilterList;

const std::vector<double> kInput = {1.0, -2.0, 0.5, 3.0, 0.0, 0.0, 7.25, -1.0};

// Identifiers handed out in order while a test runs.
class FixedIds {
 public:
  explicit FixedIds(std::vector<int> ids) {
    queue = std::move(ids);
    next = 0;
    previous = Filters::Impl::testing::SetIdSource(&Draw);
  }
  ~FixedIds() { Filters::Impl::testing::SetIdSource(previous); }

 private:
  static int Draw() { return queue.at(next++); }
  static inline std::vector<int> queue;
  static inline size_t next = 0;
  Filters::Impl::testing::IdSource previous;
};

TEST(TFilterList, EmptyListPassesValuesThrough) {
  TFilterList list;
  EXPECT_EQ(list.Filter(3.5), 3.5);
  std::vector<double> values = kInput;
  list.Filter(values.data(), static_cast<int>(values.size()));
  EXPECT_EQ(values, kInput);
  list.Reset();
  list.ClearFilters();
  list.DeleteFilter(1234);
  EXPECT_EQ(list.Size(), 0u);
}

TEST(TFilterList, GainOnlyFilterAddedTwiceAppliesTwice) {
  auto text = Buffer("K = 0.5\n");
  TFilter half(text.data());
  TFilterList list;
  list.AddFilter(&half);
  list.AddFilter(&half);
  EXPECT_EQ(list.Filter(1.0), 0.25);
  EXPECT_EQ(half.Filter(1.0), 0.5);
}

TEST(TFilterList, CopiesAreIndependentOfTheSourceInBothDirections) {
  auto text = Buffer(tavrin_test::kBandStop250);
  auto source = std::make_unique<TFilter>(text.data());
  TFilter reference(text.data());
  TFilterList list;
  list.AddFilter(source.get());

  // Samples through the list leave the caller's filter untouched, and back.
  for (double x : kInput) EXPECT_EQ(list.Filter(x), reference.Filter(x));
  TFilter freshSource(text.data());
  for (double x : kInput) EXPECT_EQ(source->Filter(x), freshSource.Filter(x));
  for (double x : kInput) EXPECT_EQ(list.Filter(x), reference.Filter(x));

  // The copy outlives its source.
  source.reset();
  for (double x : kInput) EXPECT_EQ(list.Filter(x), reference.Filter(x));
}

TEST(TFilterList, CopyUsesCreationTextNotLaterCoefficients) {
  auto text = Buffer(tavrin_test::kBandPass250);
  auto other = Buffer(tavrin_test::kHighPass0p1At1000);
  for (bool clear : {false, true}) {
    TFilter source(text.data());
    if (clear) {
      source.ClearParams();
    } else {
      source.SetParams(other.data());
    }
    TFilterList list;
    list.AddFilter(&source);
    TFilter fresh(text.data());
    for (double x : kInput) EXPECT_EQ(list.Filter(x), fresh.Filter(x));
  }
}

TEST(TFilterList, ChainsInInsertionOrderForValuesAndArrays) {
  auto bp = Buffer(tavrin_test::kBandPass250);
  auto bs = Buffer(tavrin_test::kBandStop250);
  TFilter first(bp.data()), second(bs.data());
  TFilterList list;
  list.AddFilter(&first);
  list.AddFilter(&second);
  TFilterList arrayList;
  arrayList.AddFilter(&first);
  arrayList.AddFilter(&second);

  std::vector<double> values = kInput;
  arrayList.Filter(values.data(), static_cast<int>(values.size()));
  for (size_t i = 0; i < kInput.size(); ++i) {
    const double expected = second.Filter(first.Filter(kInput[i]));
    EXPECT_EQ(list.Filter(kInput[i]), expected);
    EXPECT_EQ(values[i], expected);
  }
  // Same final state after either path.
  EXPECT_EQ(list.Filter(1.0), arrayList.Filter(1.0));
}

TEST(TFilterList, ResetAndClearThenRefill) {
  auto text = Buffer(tavrin_test::kBandStop250);
  TFilter source(text.data());
  TFilterList list;
  list.AddFilter(&source);
  for (double x : kInput) list.Filter(x);
  list.Reset();
  TFilter fresh(text.data());
  for (double x : kInput) EXPECT_EQ(list.Filter(x), fresh.Filter(x));

  list.ClearFilters();
  EXPECT_EQ(list.Filter(4.0), 4.0);
  list.AddFilter(&source);
  fresh.Reset();
  for (double x : kInput) EXPECT_EQ(list.Filter(x), fresh.Filter(x));
}

// Filters whose output shows which ones remain: gains 2, 3 and 5.
TEST(TFilterList, DeleteRemovesTheLastFilterWithTheIdentifier) {
  auto two = Buffer("K = 2\n"), three = Buffer("K = 3\n"), five = Buffer("K = 5\n");
  // Sources draw 1111, 2222, 3333; their copies 7000, 8000, 7000.
  FixedIds ids({1111, 2222, 3333, 7000, 8000, 7000});
  TFilter a(two.data()), b(three.data()), c(five.data());
  TFilterList list;
  list.AddFilter(&a);
  list.AddFilter(&b);
  list.AddFilter(&c);
  ASSERT_EQ(list.Filter(1.0), 30.0);

  list.DeleteFilter(1111);  // the source's identifier is not the copy's
  EXPECT_EQ(list.Filter(1.0), 30.0);

  list.DeleteFilter(7000);  // two matches: the later (gain 5) goes
  EXPECT_EQ(list.Filter(1.0), 6.0);
  list.DeleteFilter(7000);
  EXPECT_EQ(list.Filter(1.0), 3.0);
  list.DeleteFilter(8000);
  EXPECT_EQ(list.Size(), 0u);
}

}  // namespace
