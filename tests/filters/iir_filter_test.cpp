// Sections and the IIR filter: worked impulse responses, state handling, and
// bit-for-bit agreement with an independent restatement of the recurrences.

#include "filters/iir_filter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <vector>

#include "support/case_name.h"
#include "support/reference_iir.h"

namespace {

using Filters::Impl::Algorithms::FullfilterCascade;
using Filters::Impl::Algorithms::HalfFilterCascade;
using Filters::Impl::Algorithms::IFilterCascade;
using Filters::Impl::Algorithms::IirFilter;

// Checks the IIR filter and its sections through impulse responses: Impulse feeds 1.0 followed by
// zeros and collects the outputs. A HalfFilterCascade takes (a1, b1) and a FullfilterCascade takes
// (b2, b1, a2, a1); in both, the leading numerator coefficient is 1 and feedback is subtracted.
// Reset must restart a response, Clear must leave a gain-1 pass-through, and SetParams must behave
// like a newly built filter. A seeded random test compares every output bit for bit with reference
// recurrences, so a mere reordering of the arithmetic can fail it.
std::vector<double> Impulse(IirFilter& f, size_t n) {
  std::vector<double> out;
  for (size_t i = 0; i < n; ++i) out.push_back(f.Filter(i == 0 ? 1.0 : 0.0));
  return out;
}

struct ImpulseCase {
  const char* name;
  double gain;
  bool secondOrder;
  double b1, b2, a1, a2;
  // Expected outputs for an impulse; its length also sets how many samples are fed. For
  // first_order, y1 = b1·1 + 0.5·1 = 1.5, and each later output halves.
  std::vector<double> response;
};

// Feedback is subtracted: a1 = -0.5 is a pole at +0.5.
const ImpulseCase kImpulseCases[] = {
    {"first_order", 1.0, false, 1.0, 0.0, -0.5, 0.0, {1, 1.5, 0.75, 0.375}},
    {"first_order_halved", 0.5, false, 1.0, 0.0, -0.5, 0.0, {0.5, 0.75, 0.375}},
    {"second_order", 1.0, true, 2.0, 1.0, -1.0, 0.5, {1, 3, 3.5, 2, 0.25, -0.75}},
    {"all_zero_section_passes", 1.0, true, 0.0, 0.0, 0.0, 0.0, {1, 0, 0}},
};

// Test names carry the case's name; print nothing else of it.
void PrintTo(const ImpulseCase& c, std::ostream* os) { *os << c.name; }

class ImpulseTable : public ::testing::TestWithParam<ImpulseCase> {};

TEST_P(ImpulseTable, GivesWorkedResponseAndRestartsAfterReset) {
  const ImpulseCase& c = GetParam();
  std::vector<IFilterCascade*> sections;
  if (c.secondOrder) {
    sections.push_back(new FullfilterCascade(c.b2, c.b1, c.a2, c.a1));
  } else {
    sections.push_back(new HalfFilterCascade(c.a1, c.b1));
  }
  IirFilter f(c.gain, sections);
  // Traced for second_order: y2 = b2·1 − a1·3 − a2·1 = 1 + 3 − 0.5 = 3.5.
  EXPECT_EQ(Impulse(f, c.response.size()), c.response);
  // Reset must clear the section states, so the same impulse gives the same response again.
  f.Reset();
  EXPECT_EQ(Impulse(f, c.response.size()), c.response);
}

INSTANTIATE_TEST_SUITE_P(Sections, ImpulseTable, ::testing::ValuesIn(kImpulseCases),
                         tavrin_test::CaseName());

TEST(FullfilterCascade, StatesFollowTheRecurrence) {
  // Same coefficients as the second_order case: b2 1, b1 2, a2 0.5, a1 −1.
  FullfilterCascade s(1.0, 2.0, 0.5, -1.0);
  // The states follow w[n] = x[n] − a1·w[n−1] − a2·w[n−2], with w1 the newest value and w2 the one
  // before; at n = 2 this gives 0 + 1 − 0.5 = 0.5.
  const double w[][2] = {{1, 0}, {1, 1}, {0.5, 1}, {0, 0.5}, {-0.25, 0}, {-0.25, -0.25}};
  for (int n = 0; n < 6; ++n) {
    s.Filter(n == 0 ? 1.0 : 0.0);
    EXPECT_EQ(s.w1, w[n][0]) << n;
    EXPECT_EQ(s.w2, w[n][1]) << n;
  }
}

TEST(IirFilter, GainOnlyAndClear) {
  // Gain 0 with no sections silences any input.
  IirFilter zero(0.0, {});
  EXPECT_EQ(zero.Filter(123.0), 0.0);

  IirFilter f(0.5, {new HalfFilterCascade(-0.5, 1.0)});
  f.Filter(1.0);
  // Clear drops the sections and sets the gain to 1, so the filter then passes input unchanged,
  // also after Reset.
  f.Clear();
  EXPECT_EQ(f.Gain(), 1.0);
  EXPECT_TRUE(f.Sections().empty());
  EXPECT_EQ(f.Filter(2.5), 2.5);
  f.Reset();
  EXPECT_EQ(f.Filter(-7.0), -7.0);
}

TEST(IirFilter, SetParamsStartsAfreshWithNewCoefficients) {
  IirFilter f(1.0, {new HalfFilterCascade(-0.5, 1.0)});
  f.Filter(1.0);
  f.Filter(3.0);
  // The history from inputs 1.0 and 3.0 must not carry over: after SetParams the outputs match a
  // newly built filter.
  f.SetParams(2.0, {new FullfilterCascade(1.0, 2.0, 0.5, -1.0)});
  IirFilter fresh(2.0, {new FullfilterCascade(1.0, 2.0, 0.5, -1.0)});
  EXPECT_EQ(Impulse(f, 6), Impulse(fresh, 6));

  f.Clear();
  f.SetParams(1.0, {new HalfFilterCascade(-0.5, 1.0)});
  EXPECT_EQ(Impulse(f, 3), (std::vector<double>{1, 1.5, 0.75}));
}

// Random cascades through the library and through the reference recurrences:
// outputs must be identical bit for bit.
TEST(IirFilter, MatchesReferenceRecurrencesBitForBit) {
  const unsigned seed = 1234567;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> coef(-1.9, 1.9), sample(-1000.0, 1000.0);
  for (int trial = 0; trial < 200; ++trial) {
    tavrin_test::RefIir ref{coef(rng), {}};
    std::vector<IFilterCascade*> sections;
    // Zero to five sections per trial, so gain-only filters are included.
    const int count = static_cast<int>(rng() % 6);
    for (int k = 0; k < count; ++k) {
      if (rng() % 2) {
        // Halving a1 keeps it within (−0.95, 0.95), so the first-order pole stays inside the unit
        // circle.
        const double b1 = coef(rng), a1 = coef(rng) / 2;
        sections.push_back(new HalfFilterCascade(a1, b1));
        ref.sections.push_back({1, {b1, a1}, {}});
      } else {
        const double b1 = coef(rng), b2 = coef(rng), a1 = coef(rng), a2 = coef(rng) / 2;
        sections.push_back(new FullfilterCascade(b2, b1, a2, a1));
        ref.sections.push_back({2, {}, {b1, b2, a1, a2}});
      }
    }
    IirFilter f(ref.gain, sections);
    for (int n = 0; n < 300; ++n) {
      const double x = sample(rng);
      // ASSERT stops at the first mismatch and reports its trial and sample.
      ASSERT_EQ(f.Filter(x), ref.Filter(x)) << "trial " << trial << " sample " << n;
    }
  }
}

}  // namespace
