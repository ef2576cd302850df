// The library's own number conversions against the C library's in the "C"
// locale, in which this program runs: strtod (on Windows MinGW-w64's, which
// the DLL read with before) for reading, "%f" for writing; texts whose
// exponent the strtod of MinGW-w64 and of Apple's systems caps against their
// exact values, as glibc reads them. Every value must be the same to the bit.

#include "filters/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/case_name.h"

namespace {

using Filters::Impl::WriteFixed;

// Where no number begins the text, 0.0: glibc's strtod gives it, MinGW-w64's
// a zero with the sign of a minus before no number.
double CStrtod(const char* text) {
  char* end = nullptr;
#if defined(__MINGW32__)
  const double value = __mingw_strtod(text, &end);
#else
  const double value = std::strtod(text, &end);
#endif
  return end == text ? 0.0 : value;
}

std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Every reader of this build: ReadNumber; where the standard library reads
// doubles with from_chars, the Windows DLL's reader; and where the C library
// has strtod_l, Apple's. Each then meets this platform's C library.
struct Reader {
  const char* name;
  double (*read)(const char*);
};

const Reader kReaders[] = {
    {"ReadNumber", Filters::Impl::ReadNumber},
#if defined(__cpp_lib_to_chars)
    {"ReadNumberByParts", Filters::Impl::ReadNumberByParts},
#endif
#if !defined(__MINGW32__)
    {"ReadNumberByPartsStrtod", Filters::Impl::ReadNumberByPartsStrtod},
#endif
};

class ReadNumberTest : public ::testing::TestWithParam<Reader> {
 protected:
  double Read(const std::string& text) const { return GetParam().read(text.c_str()); }
};

// Prefixes, signs, both radixes, rounding at every edge of the range, ties,
// long significands, clamped exponents, infinities and NaN payloads.
// clang-format off
const std::vector<std::string> kTexts = {
    "", " ", "x", "-", "+", "+-1", "- 1", "e5", ".", ".e1", "-.e1", "1..2",
    ".9875121748695907", "1.33592000278565e-02", "-2.", "1, 2", " \t\n\v\f\r7", "+.5",
    "-.5e-3x", "5.", "-0", "-0.000", "00000000000000000000001.5", "0e99999999999", "1e", "1e+",
    "1e-", "1E5", "1e5E3", "1.5d", "1e000000000000000000000000000005",
    "9007199254740993", "9007199254740993.0000000000000000000001",
    "1.00000000000000011102230246251565404236316680908203125",
    "1.00000000000000011102230246251565404236316680908203125000000001",
    "1.00000000000000033306690738754696212708950042724609375",
    "2.2250738585072011e-308", "2.2250738585072014e-308", "4.9e-324",
    "2.4703282292062327e-324", "2.4703282292062328e-324", "1e-400", "-1e-400",
    "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "1e400",
    "1e-99999999999999999999", "1e99999999999999999999", "0.000000000000000000000000000001e330",
    "0." + Repeat('0', 400) + "1e401", "1" + Repeat('0', 400) + "e-400",
    "1." + Repeat('0', 800) + "1",
    "0x1.8p3", "-0X1P-2", "0x1P+2x", "0x", "0x.", "0x.p1", "0x1p", "0x1p-", "0x.8", "0x0.001p0",
    "-0x0", "0x1.fffffffffffffp1023", "0x1.fffffffffffff8p1023", "0x1p-1074", "0x1p-1075",
    "0x1.0000000000001p-1075", "0x1.00000000000008p0", "0x1.000000000000080000000000000001p0",
    "0x1.00000000000018p0", "0x1p99999", "0x1p-99999", "0x1p99999999999", "0x0p99999999999999",
    "0x1" + Repeat('0', 300) + "p-1200", "0x0." + Repeat('0', 300) + "1p1200",
    "inf", "-Infinity", "INFx", "infinit", "infinity(", ".inf", "-.inf", "in", "nan", "-nan",
    "NaN(123)", "nan(0x123)", "nan(abc)", "nan(abc_1)", "nan()", "nan(", "nan(1", "-nan(7)",
    "nan(0xfffffffffffffffff)", "nanx", ".nan", "-.nan", "na",
};
// clang-format on

TEST_P(ReadNumberTest, ReadsEveryTextAsTheCLibraryInTheCLocale) {
  for (const std::string& text : kTexts) {
    EXPECT_EQ(Bits(Read(text)), Bits(CStrtod(text.c_str()))) << "\"" << text.substr(0, 60) << "\"";
  }
}

// Runs of digits far longer than a double holds, carried back into its range
// by an exponent, and exponents beyond every integer type: each is read as its
// exact value rounded to nearest, as glibc reads it. The strtod of MinGW-w64
// and of Apple's systems caps decimal exponents at 19999 and misreads most of
// them, so the values are written out here.
struct ExactText {
  std::string text;
  double value;
};

const std::vector<ExactText> kExactTexts = {
    // Decimal exponents beyond 19999 that the digits before them make up for.
    {"1" + Repeat('0', 30000) + "e-29999", 10.0},
    {"0." + Repeat('0', 30000) + "1e30000", 0.1},
    {"1" + Repeat('0', 20005) + "e-20000", 1e5},
    {"0." + Repeat('0', 19999) + "5e20000", 5.0},
    {"-0." + Repeat('0', 20000) + "1e20001", -1.0},
    {"1" + Repeat('0', 20000) + "e-20000", 1.0},
    {"0." + Repeat('0', 70000) + "1e70001", 1.0},
    {"12345" + Repeat('0', 30000) + ".678e-30004", 1.2345},
    // The ends of the range, reached the same way.
    {"0." + Repeat('0', 30000) + "17976931348623157e30309", 1.7976931348623157e308},
    {"0." + Repeat('0', 30000) + "17976931348623159e30309", HUGE_VAL},
    {"0." + Repeat('0', 30000) + "1e30310", HUGE_VAL},
    {"3" + Repeat('0', 30000) + "e-30324", 4.9406564584124654e-324},
    {"2" + Repeat('0', 30000) + "e-30324", 0.0},
    {"1" + Repeat('0', 30000) + "e-30325", 0.0},
    // Certainly 0 or infinite, however the exponent is held: these wrap to
    // small values in 32 or 64 bits.
    {"1e4294967296", HUGE_VAL},
    {"1e-4294967297", 0.0},
    {"1e9223372036854775808", HUGE_VAL},
    {"1e18446744073709551617", HUGE_VAL},
    {"-1e-18446744073709551616", -0.0},
    {"1" + Repeat('0', 30000) + "e-18446744073709551616", 0.0},
    {"0." + Repeat('0', 30000) + "1e18446744073709551616", HUGE_VAL},
    {"1e" + Repeat('9', 100000), HUGE_VAL},
    {"1e-" + Repeat('9', 100000), 0.0},
    {"1e" + Repeat('0', 100000) + "5", 1e5},
    {"0x1p4294967296", HUGE_VAL},
    {"0x1p-18446744073709551616", 0.0},
};

TEST_P(ReadNumberTest, ReadsLongDigitRunsAndExponentsAtTheirExactValue) {
  for (const ExactText& row : kExactTexts) {
    const std::string shown = row.text.size() <= 60 ? row.text
                                                    : row.text.substr(0, 30) + "..." +
                                                          row.text.substr(row.text.size() - 30);
    EXPECT_EQ(Bits(Read(row.text)), Bits(row.value)) << "\"" << shown << "\"";
#if defined(__GLIBC__)  // the values themselves
    EXPECT_EQ(Bits(CStrtod(row.text.c_str())), Bits(row.value)) << "\"" << shown << "\"";
#endif
  }
}

// Random texts over the characters that numbers are made of.
TEST_P(ReadNumberTest, ReadsRandomTextsAsTheCLibraryInTheCLocale) {
  static const char* const kPieces[] = {
      "0",      "1",       "2",  "5",   "9",     "0",     "0",      "7", "3", ".",
      ".",      "e",       "E",  "-",   "+",     "x",     "p",      "P", "a", "f",
      "F",      " ",       "\t", "inf", "inity", "nan",   "(",      ")", "_", ",",
      "000000", "9999999", "0x", "e-3", "e+308", "e-330", "p-1074", "1e"};
  const unsigned seed = 20261212;
  SCOPED_TRACE(seed);
  std::mt19937 random(seed);
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(0, 16);
  size_t differ = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += kPieces[piece(random)];
    if (Bits(Read(text)) != Bits(CStrtod(text.c_str())) && ++differ <= 10) {
      ADD_FAILURE() << "\"" << text << "\"";
    }
  }
  EXPECT_EQ(differ, 0u);
}

INSTANTIATE_TEST_SUITE_P(Readers, ReadNumberTest, ::testing::ValuesIn(kReaders),
                         tavrin_test::CaseName());

TEST(WriteFixedTest, WritesAsPercentFInTheCLocale) {
  static const double kValues[] = {1.75,
                                   0.5,
                                   62.5,
                                   39.9999999,
                                   0.0078125 /* a tie at six decimals: even */,
                                   0.0234375,
                                   -0.25,
                                   1e-7,
                                   5e-7,
                                   123456789.123456789,
                                   1e15 + 0.5,
                                   4503599627370495.5,
                                   1e300,
                                   -1.7976931348623157e308,
                                   4.9e-324,
                                   0.0,
                                   -0.0};
  for (double value : kValues) {
    char expected[400];
    std::snprintf(expected, sizeof expected, "%f", value);
    EXPECT_EQ(WriteFixed(value), expected);
  }
}

}  // namespace
