#ifndef TAVRIN_FILTERS_NUMBER_TEXT_H
#define TAVRIN_FILTERS_NUMBER_TEXT_H

#include <string>

// Numbers in text, read and written as the "C" locale does, whatever locale
// the host process or thread has chosen: the coefficient texts and the
// catalogue names always use a decimal point. Neither function changes a
// locale of the process; both may run on any number of threads at once.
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

}  // namespace Filters::Impl

#endif  // TAVRIN_FILTERS_NUMBER_TEXT_H
