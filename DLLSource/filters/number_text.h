#ifndef TAVRIN_FILTERS_NUMBER_TEXT_H
#define TAVRIN_FILTERS_NUMBER_TEXT_H

#include <charconv>  // __cpp_lib_to_chars: from_chars reads doubles
#include <string>

// Numbers in text, read and written as the "C" locale does, whatever locale
// the host process or thread has chosen: the coefficient texts and the
// catalogue names always use a decimal point. No function here changes a
// locale of the process; each may run on any number of threads at once.
namespace Filters::Impl {

// The value of the longest leading number of text, as strtod reads it in the
// "C" locale (leading white space skipped, an optional sign, decimal or
// hexadecimal digits with an optional exponent, "inf", "infinity", "nan",
// "nan(...)"); 0.0 when text begins with no number. The Windows DLL reads as
// glibc's strtod does, the exact value rounded to nearest, with exponents of
// any length read exactly: msvcrt's strtod reads neither "inf" nor "nan" and
// does not always round to nearest, MinGW-w64's caps decimal exponents at
// 19999.
double ReadNumber(const char* text);

// value as "%f" writes it in the "C" locale: six decimals after a point.
std::string WriteFixed(double value);

#if defined(__cpp_lib_to_chars)
// The Windows DLL's ReadNumber: the number taken apart here and its value
// rounded by from_chars. Built wherever the standard library reads doubles
// with from_chars, so that the tests of each such build compare it with their
// own C library.
double ReadNumberByParts(const char* text);
#endif

}  // namespace Filters::Impl

#endif  // TAVRIN_FILTERS_NUMBER_TEXT_H
