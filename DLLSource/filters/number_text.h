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
// "nan(...)"); 0.0 when text begins with no number. Every build reads as
// glibc's strtod does, the exact value rounded to nearest, with exponents of
// any length read exactly (only the payload of a NaN is the C library's own
// reading). On Linux glibc's strtod_l reads. The Windows DLL and Apple's builds
// take the number apart themselves (ReadNumberByParts, ReadNumberByPartsStrtod):
// msvcrt's strtod reads neither "inf" nor "nan" and does not always round to
// nearest, and MinGW-w64's and Apple's strtod, both from gdtoa, cap decimal
// exponents at 19999.
double ReadNumber(const char* text);

// value as "%f" writes it in the "C" locale: six decimals after a point.
std::string WriteFixed(double value);

#if defined(__cpp_lib_to_chars)
// The Windows DLL's ReadNumber: the number taken apart here, its exponent
// read exactly, and its value, written again with the first digit carrying
// the whole exponent, rounded by from_chars. Built wherever the standard
// library reads doubles with from_chars, so that the tests of each such build
// compare it with their own C library.
double ReadNumberByParts(const char* text);
#endif

#if !defined(__MINGW32__)
// ReadNumber of macOS and iOS: the same reader, with the value rounded by the
// C library's strtod_l in the "C" locale, which then meets no exponent beyond
// the range of doubles. Built wherever the C library has strtod_l, so that
// Linux tests the very function Apple's builds read with.
double ReadNumberByPartsStrtod(const char* text);
#endif

}  // namespace Filters::Impl

#endif  // TAVRIN_FILTERS_NUMBER_TEXT_H
