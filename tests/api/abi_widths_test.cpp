// Widths of what crosses the C boundary. int, bool and double are the same
// in every build of the library; pointers, handles and the push count
// (size_t) are 64-bit in the 64-bit builds and 32-bit in tavrin_utils-x86.dll.
// TAVRIN_POINTER_BITS is the width the build is made for. The layout of
// _FilterParam is checked at compile time, as a C host compiles it, in
// c_host_test.c.

#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cstddef>
#include <limits>
#include <ostream>
#include <string>

#include "tavrin_utils.h"

namespace {

constexpr std::size_t kPointerBytes = TAVRIN_POINTER_BITS / 8;

struct Width {
  const char* what;
  std::size_t actual;
  std::size_t expected;
};

const Width kWidths[] = {
    {"int", sizeof(int), 4},
    {"bool", sizeof(bool), 1},
    {"double", sizeof(double), 8},
    {"sample pointer", sizeof(const double*), kPointerBytes},
    {"text pointer", sizeof(char*), kPointerBytes},
    {"filter handle", sizeof(TFilterHandle*), kPointerBytes},
    {"filter list handle", sizeof(TFilterListHandle*), kPointerBytes},
    {"analyser handle", sizeof(_TavrinMathLib*), kPointerBytes},
    {"push count (size_t)", sizeof(std::size_t), kPointerBytes},
};

// Test names and failure messages show the name, not the bytes.
void PrintTo(const Width& c, std::ostream* os) { *os << c.what; }

class AbiWidth : public ::testing::TestWithParam<Width> {};

TEST_P(AbiWidth, MatchesTheBuild) {
  const Width& w = GetParam();
  EXPECT_EQ(w.actual, w.expected) << w.what;
}

INSTANTIATE_TEST_SUITE_P(CBoundary, AbiWidth, ::testing::ValuesIn(kWidths),
                         [](const ::testing::TestParamInfo<Width>& param) {
                           std::string name;
                           for (const char* c = param.param.what; *c; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// Doubles are IEEE 754 double precision and every operation rounds to double:
// no wider intermediate format (the 32-bit x86 build does its arithmetic in
// SSE2, not in the x87 unit).
TEST(AbiWidthDouble, IsIeeeDoubleWithoutExcessPrecision) {
  EXPECT_TRUE(std::numeric_limits<double>::is_iec559);
  EXPECT_EQ(std::numeric_limits<double>::digits, 53);
  EXPECT_EQ(FLT_EVAL_METHOD, 0);
  // 1 + 2^-53 rounds to 1 in double; in an 80-bit register it would not, and
  // the difference below would be 2^-53 instead of 0.
  volatile double tiny = std::numeric_limits<double>::epsilon() / 2.0;
  volatile double one = 1.0;
  EXPECT_EQ((one + tiny) - one, 0.0);
}

}  // namespace
