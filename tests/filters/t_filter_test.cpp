// The filter object: identifiers, its own copy of the caller's text, and the
// replacement, clearing and array paths.

#include "filters/t_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/filter_fixtures.h"

namespace {

using Filters::Impl::TFilter;
using tavrin_test::Buffer;

// Feeds the values through Filter one at a time and in order, so each output depends on the filter
// state left by all earlier values.
std::vector<double> FilterAll(TFilter& f, const std::vector<double>& in) {
  std::vector<double> out;
  for (double x : in) out.push_back(f.Filter(x));
  return out;
}

// Has mixed signs, two zeros in a row and a fraction; the ClearParams test also uses it as the
// expected pass-through output.
const std::vector<double> kInput = {1.0, -2.0, 0.5, 3.0, 0.0, 0.0, 7.25, -1.0};

TEST(TFilter, IdentifiersLieInRangeAndStay) {
  auto text = Buffer(tavrin_test::kBandPass250);
  // Fifty creations sample the identifier draw, and each identifier must lie in 1000..9999 and
  // read the same on a second call.
  for (int i = 0; i < 50; ++i) {
    TFilter f(text.data());
    const int id = f.getID();
    EXPECT_GE(id, 1000);
    EXPECT_LE(id, 9999);
    EXPECT_EQ(f.getID(), id);
  }
}

TEST(TFilter, CopiesDrawNewIdentifiers) {
  auto text = Buffer(tavrin_test::kBandPass250);
  TFilter source(text.data());
  int differing = 0;
  // Counts the copies whose identifier differs from the source; a copy does not inherit the
  // source's identifier.
  for (int i = 0; i < 20; ++i) differing += TFilter(source).getID() != source.getID();
  EXPECT_GT(differing, 15);  // a repeat has odds of 1 in 9000 per copy
}

// The caller's buffer may be freed or reused right after creation: the filter
// and every later copy read the filter's own copy of the text.
TEST(TFilter, KeepsItsOwnCopyOfTheCallersText) {
  auto text = Buffer(tavrin_test::kHighPass0p1At1000);
  TFilter f(text.data());
  // Overwrites every byte but the terminator and then releases the buffer, so a filter that still
  // read the caller's text would see other coefficients.
  std::memset(text.data(), 'x', text.size() - 1);
  text.clear();
  text.shrink_to_fit();

  auto reference = Buffer(tavrin_test::kHighPass0p1At1000);
  TFilter fresh(reference.data());
  // The copy is made only after the caller's buffer is gone, so the copy too must depend on the
  // filter's own text.
  TFilter copy(f);
  EXPECT_EQ(FilterAll(copy, kInput), FilterAll(fresh, kInput));
  EXPECT_STREQ(copy.CoefficientText(), tavrin_test::kHighPass0p1At1000);
}

TEST(TFilter, SetParamsReplacesCoefficientsButCopiesUseTheCreationText) {
  auto first = Buffer(tavrin_test::kHighPass0p1At1000);
  auto second = Buffer(tavrin_test::kBandPass250);
  TFilter f(first.data());
  // Builds up state before the replacement; f then matches a fresh filter of the second text, so
  // SetParams leaves no trace of that state.
  f.Filter(5.0);
  f.SetParams(second.data());

  TFilter freshSecond(second.data());
  TFilter copy(f);
  TFilter freshFirst(first.data());
  EXPECT_EQ(FilterAll(f, kInput), FilterAll(freshSecond, kInput));
  // The copy matches a fresh filter of the first text, though f now holds the second coefficients.
  EXPECT_EQ(FilterAll(copy, kInput), FilterAll(freshFirst, kInput));
}

TEST(TFilter, SetParamsWithoutGainLineSilencesTheFilter) {
  auto text = Buffer(tavrin_test::kBandPass250);
  // Has a term but no gain line; every output must be 0.0, so a missing gain acts as zero.
  auto noGain = Buffer("Term 1:\n1, 1\n1, 0.5\n");
  TFilter f(text.data());
  f.SetParams(noGain.data());
  EXPECT_EQ(FilterAll(f, kInput), std::vector<double>(kInput.size(), 0.0));
}

TEST(TFilter, FailedSetParamsChangesNothing) {
  auto text = Buffer(tavrin_test::kBandStop250);
  TFilter f(text.data());
  TFilter twin(text.data());
  f.Filter(3.0);
  twin.Filter(3.0);
  EXPECT_THROW(f.SetParams(nullptr), std::exception);
  // The twin saw the same value, so the outputs agree only if the failed call kept both
  // coefficients and state.
  EXPECT_EQ(FilterAll(f, kInput), FilterAll(twin, kInput));
}

TEST(TFilter, ClearParamsPassesThroughUntilNewCoefficients) {
  auto text = Buffer(tavrin_test::kBandStop250);
  auto other = Buffer(tavrin_test::kHighPass0p1At1000);
  TFilter f(text.data());
  f.Filter(1.0);
  f.ClearParams();
  EXPECT_EQ(FilterAll(f, kInput), kInput);
  f.SetParams(other.data());
  TFilter fresh(other.data());
  EXPECT_EQ(FilterAll(f, kInput), FilterAll(fresh, kInput));
}

TEST(TFilter, ResetReproducesAFreshFilter) {
  auto text = Buffer(tavrin_test::kBandStop250);
  TFilter f(text.data());
  // The outputs are discarded; the call only leaves state behind for Reset to clear.
  FilterAll(f, kInput);
  f.Reset();
  TFilter fresh(text.data());
  EXPECT_EQ(FilterAll(f, kInput), FilterAll(fresh, kInput));
}

// The array path filters runs of up to four second-order sections side by
// side; first-order sections and longer or mixed cascades take other paths.
struct ArrayCase {
  const char* name;
  std::string text;
};

// For example, Terms({kFirst}) gives "K = .75\nTerm 1:\n1, .5\n1, -.25\n\n".
std::string Terms(const std::vector<const char*>& terms) {
  std::string text = "K = .75\n";
  for (size_t i = 0; i < terms.size(); ++i) {
    text += "Term " + std::to_string(i + 1) + ":\n" + terms[i] + "\n";
  }
  return text;
}

// Has two coefficients per line, a first-order section; kSecondA and kSecondB have three,
// second-order sections.
const char kFirst[] = "1, .5\n1, -.25\n";
const char kSecondA[] = "1, -.6229461048516326, 1\n1, -.553076317436604, .7756795110496131\n";
const char kSecondB[] = "1, 0, -1\n1, -1.681353856955224, .7798921439604281\n";

// GainOnly has no sections, SixSecondOrder has more than four second-order sections, and
// MixedOrders places first-order sections between them.
const ArrayCase kArrayCases[] = {
    {"BandStopThreeSections", tavrin_test::kBandStop250},
    {"FirstThenSecondOrder", tavrin_test::kHighPass0p1At1000},
    {"GainOnly", "K = .75\n"},
    {"SixSecondOrder", Terms({kSecondA, kSecondB, kSecondA, kSecondB, kSecondA, kSecondB})},
    {"MixedOrders",
     Terms({kSecondA, kFirst, kSecondB, kSecondA, kSecondB, kSecondA, kSecondB, kFirst})},
};

class ArrayFilteringTest : public ::testing::TestWithParam<ArrayCase> {};

TEST_P(ArrayFilteringTest, EqualsSingleValuesInOutputAndState) {
  auto text = Buffer(GetParam().text);
  TFilter single(text.data());
  TFilter array(text.data());
  std::vector<double> input;
  // Integer division raises the scale every 7 samples: at i = 14 the scale is 3, and kInput[6]
  // gives 21.75.
  for (int i = 0; i < 203; ++i) input.push_back(kInput[i % kInput.size()] * (1.0 + i / 7.0));
  std::vector<double> values = input;
  // Two calls of uneven length: the state carries over from one to the next.
  array.Filter(values.data(), 37);
  array.Filter(values.data() + 37, static_cast<int>(values.size()) - 37);
  EXPECT_EQ(values, FilterAll(single, input));
  // Both filters have now seen the same 203 values, so later outputs agree only if their states
  // are equal.
  EXPECT_EQ(FilterAll(array, kInput), FilterAll(single, kInput));  // same final state

  std::vector<double> untouched = kInput;
  // Zero and negative counts must leave the values untouched, and the final check shows they also
  // leave the state unchanged.
  array.Filter(untouched.data(), 0);
  array.Filter(untouched.data(), -3);
  EXPECT_EQ(untouched, kInput);
  EXPECT_EQ(array.Filter(2.0), single.Filter(2.0));
}

INSTANTIATE_TEST_SUITE_P(Cascades, ArrayFilteringTest, ::testing::ValuesIn(kArrayCases),
                         tavrin_test::CaseName());

TEST(TFilter, EmptyTextGivesZeroGainAndNoSections) {
  auto empty = Buffer("");
  TFilter f(empty.data());
  // Empty text gives a gain of 0 and no sections, so every output is 0.0.
  EXPECT_EQ(f.Iir().Gain(), 0.0);
  EXPECT_TRUE(f.Iir().Sections().empty());
  EXPECT_EQ(f.Filter(42.0), 0.0);
}

}  // namespace
