// The coefficient-text parser: gain and sections for the texts that matter,
// the reference parses of the golden file, the line patterns against the
// standard regex engine, and texts that must neither crash nor hang.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "filters/filter_cascade.h"
#include "filters/t_filter.h"
#include "filters/t_filter_testing.h"
#include "support/case_name.h"
#include "support/filter_fixtures.h"
#include "support/mini_json.h"

namespace {

using Filters::Impl::TFilter;
using Filters::Impl::Algorithms::IFilterCascade;

// One section of a parse result, as plain values.
struct Section {
  // Tests the parser that turns coefficient text into a gain and a list of first- and second-order
  // sections. Parse calls TFilter::CreateCascades, turns each returned section into a plain
  // Section through Describe and then deletes it, so results compare as values and print through
  // Show. A table of texts, each also tried with CR LF endings, pins down which lines count as
  // gain lines, Term headers and coefficient lines, and a golden file adds reference parses and
  // filter outputs. Further tests check the hand-written line scans against std::regex and feed
  // lines of a million characters.
  int order;
  double b1, b2, a1, a2;
  // Coefficients compare as values; any NaN equals any NaN (a parsed "-nan"
  // carries a sign that means nothing).
  static bool Same(double x, double y) { return x == y || (x != x && y != y); }
  // Compares the order and all four coefficients through Same, so a parsed NaN coefficient still
  // equals an expected NaN.
  bool operator==(const Section& o) const {
    return order == o.order && Same(b1, o.b1) && Same(b2, o.b2) && Same(a1, o.a1) && Same(a2, o.a2);
  }
};

// Reads the coefficients back through the concrete section types; anything that is not a
// HalfFilterCascade is taken as a FullfilterCascade.
Section Describe(const IFilterCascade* s) {
  using Filters::Impl::Algorithms::FullfilterCascade;
  using Filters::Impl::Algorithms::HalfFilterCascade;
  // First-order sections have no b2 or a2; both are reported as 0.0 so they compare with the
  // table's entries.
  if (auto* h = dynamic_cast<const HalfFilterCascade*>(s)) return {1, h->b1, 0.0, h->a1, 0.0};
  auto* f = dynamic_cast<const FullfilterCascade*>(s);
  return {2, f->b1, f->b2, f->a1, f->a2};
}

struct ParseResult {
  double gain;
  std::vector<Section> sections;
};

// CreateCascades writes gain only when the text has a gain line, so otherwise the caller sees
// startGain (7.5 in GainIsWrittenOnlyWhenAGainLineIsFound).
ParseResult Parse(const std::string& text, double startGain = 0.0) {
  ParseResult r{startGain, {}};
  std::vector<IFilterCascade*> sections = TFilter::CreateCascades(text.c_str(), r.gain);
  for (IFilterCascade* s : sections) {
    r.sections.push_back(Describe(s));
    // The sections come back as raw pointers; each is deleted once it has been described.
    delete s;
  }
  return r;
}

// std::to_string shows six decimals, enough to spot which slot differs in a failure message.
std::string Show(const std::vector<Section>& sections) {
  std::string out;
  for (const Section& s : sections) {
    out += "{" + std::to_string(s.order) + ": b1=" + std::to_string(s.b1) +
           " b2=" + std::to_string(s.b2) + " a1=" + std::to_string(s.a1) +
           " a2=" + std::to_string(s.a2) + "} ";
  }
  return out;
}

struct ParseCase {
  const char* name;
  const char* text;
  double gain;
  // Expected sections in parse order. Worked from the table: "1, 0.3, 0.7" then "1, -0.2" gives a
  // second-order section with b1 0.3, b2 0.7, a1 1.0 and a2 −0.2, while "1, 2, 3, 4, 5, 6, 7, 8"
  // on one line keeps only the first six values, giving b1 2, b2 3, a1 5 and a2 6.
  std::vector<Section> sections;
};

// Each text is also parsed with CR LF line ends; the result must not change.
// clang-format off
const ParseCase kParseCases[] = {
    {"worked_example", tavrin_test::kHighPass0p1At1000, .9993718788097059,
     {{1, -1.0, 0.0, -.9993718787787191, 0.0},
      {2, -2.0, 1.0, -1.999371484180516, .9993718788406927}}},
    {"band_pass_two_biquads", tavrin_test::kBandPass250, 1.33592000278565e-02,
     {{2, 0.0, -1.0, -1.879593595875511, .8987098877918256},
      {2, 0.0, -1.0, -1.681353856955224, .7798921439604281}}},
    {"no_gain_line", "Term 1:\n1, 0.5\n1, -0.25\n", 0.0, {{1, 0.5, 0.0, -0.25, 0.0}}},
    {"last_gain_line_counts", "K = 2\nK = 3\n", 3.0, {}},
    {"gain_line_inside_term_closes_it", "Term 1:\n1, 2, 3\nK = 4\n1, 5, 6\n", 4.0,
     {{2, 2.0, 3.0, 0.0, 0.0}}},
    {"header_in_capitals", "TERM 1:\n1, 0.5\n1, -0.25\n", 0.0, {{1, 0.5, 0.0, -0.25, 0.0}}},
    {"header_without_space_is_not_one", "Term1:\n1, 0.5\n1, -0.25\n", 0.0, {}},
    {"header_with_two_spaces_is_not_one", "Term  1:\n1, 0.5\n1, -0.25\n", 0.0, {}},
    {"header_with_space_before_colon_is_not_one", "Term 1 :\n1, 0.5\n1, -0.25\n", 0.0, {}},
    {"malformed_header_closes_open_term", "Term 1:\n1, 0.5\nTerm 2 :\n1, -0.25\n", 0.0,
     {{1, 0.5, 0.0, 0.0, 0.0}}},
    {"header_right_after_denominator_closes_term",
     "Term 1:\n1, 0.5\n1, -0.25\nTerm 2:\n1, 1, 1\n1, 0.1, 0.2\n", 0.0,
     {{1, 0.5, 0.0, -0.25, 0.0}, {2, 1.0, 1.0, 0.1, 0.2}}},
    {"term_numbers_are_ignored", "Term 7:\n1, 0.5\n1, -0.25\n\nTerm 7:\n1, 0.1\n1, 0.2\n", 0.0,
     {{1, 0.5, 0.0, -0.25, 0.0}, {1, 0.1, 0.0, 0.2, 0.0}}},
    {"header_then_blank_gives_zero_section", "Term 1:\n\nTerm 2:", 0.0,
     {{1, 0.0, 0.0, 0.0, 0.0}, {1, 0.0, 0.0, 0.0, 0.0}}},
    {"coefficients_without_header_give_no_sections", "K = 2\n1, 0.5\n1, -0.25\n", 2.0, {}},
    {"lines_around_header_join_one_term", "1, 0.5\nTerm 1:\n1, -0.25\n", 0.0,
     {{1, 0.5, 0.0, -0.25, 0.0}}},
    {"space_before_comma_is_no_coefficient_line", "Term 1:\n1 , 0.5\n1, -0.25\n", 0.0,
     {{1, 0.0, 0.0, 0.0, 0.0}}},
    {"header_with_numbers_is_a_coefficient_line", "Term 1:\nTerm 2: 1, 0.5\n1, -0.25\n", 0.0,
     {{1, 0.5, 0.0, -0.25, 0.0}}},
    {"zero_b0_gives_first_order_from_third_values", "Term 1:\n0, 0.3, 0.7\n1, 0.1, -0.2\n", 0.0,
     {{1, 0.7, 0.0, -0.2, 0.0}}},
    {"non_numeric_piece_reads_zero", "Term 1:\n1, 0.5, x\n1, 0.1, 0.2\n", 0.0,
     {{2, 0.5, 0.0, 0.1, 0.2}}},
    {"number_after_comma_needs_number_before_it", "Term 1:\n1, x, 0.5\n1, 0.1, 0.2\n", 0.0,
     {{1, 0.0, 0.0, 0.0, 0.0}}},
    {"trailing_comma_gives_empty_zero_piece", "Term 1:\n1, 0.5,\n1, 0.1, 0.2\n", 0.0,
     {{2, 0.5, 0.0, 0.1, 0.2}}},
    {"values_beyond_six_slots_are_ignored", "Term 1:\n1, 2, 3\n1, 4, 5\n1, 6, 7\n", 0.0,
     {{2, 2.0, 3.0, 4.0, 5.0}}},
    {"line_of_many_values_is_cut_at_six", "Term 1:\n1, 2, 3, 4, 5, 6, 7, 8\n", 0.0,
     {{2, 2.0, 3.0, 5.0, 6.0}}},
    {"mixed_line_lengths_follow_slot_rules", "Term 1:\n1, 0.3, 0.7\n1, -0.2\n", 0.0,
     {{2, 0.3, 0.7, 1.0, -0.2}}},
    {"empty_text", "", 0.0, {}},
};
// clang-format on

// Test names carry the case's name; print nothing else of it.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesGainAndSectionsWithLfAndCrLf) {
  const ParseCase& c = GetParam();
  // Both line-end forms go through the same parse; a CR left in a line must not change the gain or
  // any section.
  for (const std::string& text : {std::string(c.text), tavrin_test::ToCrLf(c.text)}) {
    SCOPED_TRACE(text);
    const ParseResult r = Parse(text);
    // Exact equality: the gain must read as the very double written in the table.
    EXPECT_EQ(r.gain, c.gain);
    EXPECT_EQ(r.sections, c.sections) << "got " << Show(r.sections);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseTable, ::testing::ValuesIn(kParseCases),
                         tavrin_test::CaseName());

TEST(Parser, GainIsWrittenOnlyWhenAGainLineIsFound) {
  EXPECT_EQ(Parse("Term 1:\n1, 1\n1, 1\n", 7.5).gain, 7.5);
}

// The throw must come before the gain is touched, so gain keeps its 1.0.
TEST(Parser, NullTextThrowsBeforeAnythingIsBuilt) {
  double gain = 1.0;
  EXPECT_THROW(TFilter::CreateCascades(nullptr, gain), std::exception);
  EXPECT_EQ(gain, 1.0);
}

// Every reference text of the golden file: gain and sections bit for bit, and
// the outputs of a new filter built from the text.
TEST(Parser, MatchesGoldenParses) {
  const tavrin_test::Json cases =
      tavrin_test::ReadJsonFile(std::string(TAVRIN_GOLDEN_DIR) + "/filters.json");
  // An empty case list fails here rather than passing with nothing checked.
  ASSERT_GT(cases.size(), 0u);
  for (size_t i = 0; i < cases.size(); ++i) {
    const tavrin_test::Json& c = cases[i];
    const std::string& text = c["text"].asString();
    SCOPED_TRACE("case " + std::to_string(i) + ": " + text);
    const ParseResult r = Parse(text);
    EXPECT_EQ(r.gain, c["gain"].asDouble());
    std::vector<Section> expected;
    for (const tavrin_test::Json& s : c["sections"].items) {
      // Order-1 entries carry only b1 and a1; b2 and a2 are filled with 0.0, as Describe reports
      // them.
      if (s["order"].asInt() == 1) {
        expected.push_back({1, s["b1"].asDouble(), 0.0, s["a1"].asDouble(), 0.0});
      } else {
        expected.push_back(
            {2, s["b1"].asDouble(), s["b2"].asDouble(), s["a1"].asDouble(), s["a2"].asDouble()});
      }
    }
    EXPECT_EQ(r.sections, expected) << "got " << Show(r.sections);

    // The same text also builds a filter through the C interface; its outputs must match the
    // recorded ones sample by sample.
    tavrin_test::FilterPtr filter = tavrin_test::MakeFilter(text);
    ASSERT_NE(filter, nullptr);
    const tavrin_test::Json& in = c["input"];
    const tavrin_test::Json& out = c["output"];
    ASSERT_EQ(in.size(), out.size());
    for (size_t k = 0; k < in.size(); ++k) {
      const double y = TFilter_Filter(filter.get(), in[k].asDouble(), nullptr);
      const double want = out[k].asDouble();
      // NaN never equals itself, so an expected NaN output only requires a NaN result.
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(y)) << "sample " << k;
      } else {
        EXPECT_EQ(y, want) << "sample " << k;
      }
    }
  }
}

// The hand-written line scans must find exactly what the three regular
// expressions find. Short random lines over the characters that matter.
TEST(Parser, LinePatternsAgreeWithRegexEngine) {
  using namespace Filters::Impl::testing;
  // icase lets "K", "Term" and "TERM" match, as the table's header_in_capitals case expects.
  const auto flags = std::regex_constants::ECMAScript | std::regex_constants::icase;
  const std::regex gain("k\\s*=\\s*([0-9.e-]+)", flags);
  // Exactly one space between "term" and the digits, and none before the colon, in line with the
  // table cases where "Term1:", "Term  1:" and "Term 1 :" are not headers.
  const std::regex header("term (\\d+):", flags);
  // A comma must come directly after a number, so "1 ,2" does not match: spaces may follow a comma
  // but not precede it.
  const std::regex coeffs("(([0-9.e-]+),\\s*)+([0-9.e-]+)", flags);
  // The alphabet holds the characters the three patterns care about, plus 'x', which none of them
  // accepts.
  const std::string alphabet = "kKeE=-.,: \t\r0123456789termTERMx1";
  const unsigned seed = 20261212;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<size_t> length(0, 14);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  const std::vector<std::string> seeds = {"term 12:", "K = -1e-3", "1,2", "k=", "1 ,2", "Term 1:"};
  for (int n = 0; n < 60000; ++n) {
    std::string line;
    // Every third line starts from a seed that matches or nearly matches a pattern; the random
    // insertions then either keep or break the match.
    if (n % 3 == 0) line = seeds[n % seeds.size()];
    const size_t len = length(rng);
    for (size_t i = 0; i < len; ++i) {
      // Positions run from 0 to the line's length, so characters can land before, inside or after
      // the seed.
      const size_t at = line.empty() ? 0 : rng() % (line.size() + 1);
      line.insert(at, 1, alphabet[pick(rng)]);
    }
    SCOPED_TRACE("line \"" + line + "\"");
    std::smatch m;
    const bool gainFound = std::regex_search(line, m, gain);
    std::string_view number;
    // The scan must report the same number text as regex group 1 of the leftmost match, not merely
    // agree that a match exists.
    ASSERT_EQ(FindsGainPattern(line, &number), gainFound);
    if (gainFound) {
      ASSERT_EQ(std::string(number), m[1].str());
    }
    ASSERT_EQ(FindsTermHeaderPattern(line), std::regex_search(line, header));
    ASSERT_EQ(FindsCoefficientPattern(line), std::regex_search(line, coeffs));
  }
}

// Lines far longer than any real text: no stack exhaustion, no quadratic
// blow-up, and the same answers as for short lines.
TEST(Parser, VeryLongLinesAreSafe) {
  // 1 << 20 is 1,048,576 ones. As a gain this overflows to infinity, and the coefficient line
  // still yields exactly one section.
  const std::string digits(1 << 20, '1');
  const ParseResult a = Parse("K = " + digits + "\nTerm 1:\n1, " + digits + "\n");
  EXPECT_TRUE(std::isinf(a.gain));
  ASSERT_EQ(a.sections.size(), 1u);

  std::string commas = "Term 1:\n";
  // 200,000 "1," pieces make a 400,000-character coefficient line. Only six slots are filled, all
  // with 1, which gives one second-order section of ones.
  for (int i = 0; i < 200000; ++i) commas += "1,";
  const ParseResult b = Parse(commas);
  EXPECT_EQ(b.sections, (std::vector<Section>{{2, 1.0, 1.0, 1.0, 1.0}}));

  // A million 'k', then '=' and a million spaces with no digit after them. The gain pattern needs
  // at least one number character, so no gain line is found and the gain stays 0.0.
  const ParseResult c = Parse(std::string(1 << 20, 'k') + "=" + std::string(1 << 20, ' '));
  EXPECT_EQ(c.gain, 0.0);
}

}  // namespace
