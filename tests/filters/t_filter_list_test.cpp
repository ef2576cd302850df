// Filter lists: copies independent of their sources, chain order, deletion by
// identifier (through a seam that fixes identifiers) and array filtering.

#include "filters/t_filter_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "filters/t_filter.h"
#include "filters/t_filter_testing.h"
#include "support/case_name.h"
#include "support/filter_fixtures.h"

namespace {

using Filters::Impl::TFilter;
using Filters::Impl::TFilterList;
using tavrin_test::Buffer;

// Eight values with repeated zeros; also the repeating pattern of the longer array-test input.
const std::vector<double> kInput = {1.0, -2.0, 0.5, 3.0, 0.0, 0.0, 7.25, -1.0};

// Identifiers handed out in order while a test runs.
class FixedIds {
 public:
  // Installs Draw as the identifier source and keeps the previous source for the destructor to
  // restore; queue and cursor are static because Draw is a plain function with no object, so only
  // one FixedIds may be live at a time.
  explicit FixedIds(std::vector<int> ids) {
    queue = std::move(ids);
    next = 0;
    previous = Filters::Impl::testing::SetIdSource(&Draw);
  }
  ~FixedIds() { Filters::Impl::testing::SetIdSource(previous); }

 private:
  // at() throws std::out_of_range if more identifiers are drawn than queued.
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
  // Each AddFilter stores its own copy, so the list applies gain 0.5 twice, 1.0 becomes 0.25,
  // while the source alone still gives 0.5.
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
  // Built from the same text, so it produces the expected output sequence for the list's copy.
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
  // Runs once with the source's coefficients replaced by another text and once with them cleared;
  // both times the copy must behave like a fresh filter from the creation text.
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
    // first and second see exactly the samples the list's copies see, in the same order, so their
    // states stay in step with the copies.
    const double expected = second.Filter(first.Filter(kInput[i]));
    EXPECT_EQ(list.Filter(kInput[i]), expected);
    EXPECT_EQ(values[i], expected);
  }
  // Same final state after either path.
  EXPECT_EQ(list.Filter(1.0), arrayList.Filter(1.0));
}

// Neighbouring filters with few second-order sections pass an array in one
// loop; other chains filter by filter. Either way every value and the final
// state equal the per-value path's.
struct ArrayChainCase {
  const char* name;
  std::vector<std::string> texts;
};

// Four second-order sections, so two copies make a chain of eight.
const std::string kFourSections =
    "K = 1.5\nTerm 1:\n1, 0, -1\n1, -1.879593595875511, .8987098877918256\n"
    "Term 2:\n1, 0, -1\n1, -1.681353856955224, .7798921439604281\n"
    "Term 3:\n1, -.6229461048516326, 1\n1, -.553076317436604, .7756795110496131\n"
    "Term 4:\n1, -.6229461048516326, 1\n1, -.3834867214376695, .87856456049114\n";

const ArrayChainCase kArrayChainCases[] = {
    {"BandPassThenBandStop", {tavrin_test::kBandPass250, tavrin_test::kBandStop250}},
    {"SixSectionsTogether", {tavrin_test::kBandStop250, tavrin_test::kBandStop250}},
    {"EightSectionsApart", {kFourSections, kFourSections}},
    {"FirstOrderSectionApart", {tavrin_test::kHighPass0p1At1000, tavrin_test::kBandStop250}},
    {"GainOnlyFirst", {"K = .5\n", tavrin_test::kBandStop250}},
    {"ThreeFilters",
     {tavrin_test::kBandPass250, tavrin_test::kBandStop250, tavrin_test::kBandPass250}},
};

class ArrayChainTest : public ::testing::TestWithParam<ArrayChainCase> {};

TEST_P(ArrayChainTest, EqualsThePerValuePath) {
  std::vector<std::vector<char>> buffers;
  std::vector<std::unique_ptr<TFilter>> sources;
  TFilterList list;
  TFilterList arrayList;
  for (const std::string& text : GetParam().texts) {
    buffers.push_back(Buffer(text));
    sources.push_back(std::make_unique<TFilter>(buffers.back().data()));
    list.AddFilter(sources.back().get());
    arrayList.AddFilter(sources.back().get());
  }
  std::vector<double> input;
  // kInput repeated and scaled by 1 + i/11: at i = 22, kInput[6] = 7.25 times 3 gives 21.75.
  for (int i = 0; i < 300; ++i) input.push_back(kInput[i % kInput.size()] * (1.0 + i / 11.0));
  std::vector<double> values = input;
  // Splitting at sample 113 checks that state carries across array calls.
  arrayList.Filter(values.data(), 113);  // two calls: the state carries over
  arrayList.Filter(values.data() + 113, static_cast<int>(values.size()) - 113);
  // Stops at the first differing sample and reports its index.
  for (size_t i = 0; i < input.size(); ++i) ASSERT_EQ(values[i], list.Filter(input[i])) << i;
  for (double x : kInput) EXPECT_EQ(arrayList.Filter(x), list.Filter(x));  // same final state
}

INSTANTIATE_TEST_SUITE_P(Chains, ArrayChainTest, ::testing::ValuesIn(kArrayChainCases),
                         tavrin_test::CaseName());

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
  // The source has never filtered a value, so the new copy starts in the state fresh regains after
  // Reset.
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
  // Gains multiply along the chain: 2 · 3 · 5 = 30.
  ASSERT_EQ(list.Filter(1.0), 30.0);

  list.DeleteFilter(1111);  // the source's identifier is not the copy's
  EXPECT_EQ(list.Filter(1.0), 30.0);

  list.DeleteFilter(7000);  // two matches: the later (gain 5) goes
  // After the gain 5 copy goes, 2 · 3 = 6 remains; the next 7000 removes gain 2, leaving 3.
  EXPECT_EQ(list.Filter(1.0), 6.0);
  list.DeleteFilter(7000);
  EXPECT_EQ(list.Filter(1.0), 3.0);
  list.DeleteFilter(8000);
  EXPECT_EQ(list.Size(), 0u);
}

}  // namespace
