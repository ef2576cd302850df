#include "filters/number_text.h"

#include <cmath>
#include <cstdlib>
#include <string>

#if defined(__cpp_lib_to_chars)
#  include <system_error>
#endif
#if !defined(__MINGW32__)
#  include <locale.h>

#  include <new>
#  if defined(__APPLE__)
#    include <xlocale.h>
#  endif
#endif

namespace Filters::Impl {

#if !defined(__MINGW32__)

// glibc and Apple's C library take a locale object in strtod_l, and
// uselocale() sets the locale of the calling thread alone. Both run the same
// conversion code as strtod and printf do under setlocale(LC_ALL, "C"), so
// every value and every digit are those of the "C" locale.

namespace {

// Made once; C++ runs the initialiser on one thread only, and runs it again
// at the next call if it failed.
locale_t CLocale() {
  static const locale_t locale = [] {
    const locale_t made = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (made == static_cast<locale_t>(nullptr)) throw std::bad_alloc();
    return made;
  }();
  return locale;
}

// The calling thread converts as in the "C" locale until the scope ends; the
// process's locale and other threads' are left alone.
class CLocaleScope {
 public:
  CLocaleScope() : previous(uselocale(CLocale())) {}
  ~CLocaleScope() { uselocale(previous); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous;
};

}  // namespace

std::string WriteFixed(double value) {
  const CLocaleScope scope;
  return std::to_string(value);
}

#else  // MinGW-w64

// from_chars and to_chars convert as the "C" locale does, whatever the
// process's locale.
std::string WriteFixed(double value) {
  char text[400];  // the longest is -DBL_MAX: 309 digits, the point and six decimals
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return std::string(text, written.ptr);
}

#endif

// The reader of the Windows DLL and of Apple's builds. MinGW-w64's strtod
// (__mingw_strtod) takes its decimal point from the process's locale and has
// no variant that takes a locale object; the one of msvcrt that does
// (_strtod_l) does not round every value to nearest. MinGW-w64's strtod and
// Apple's strtod_l both come from gdtoa, which caps decimal exponents at 19999
// while reading them. So the number is taken apart here with the grammar of
// strtod, its exponent read exactly however long, and the value, brought to a
// text whose first digit carries the whole exponent, is rounded to nearest as
// glibc's strtod does: by from_chars on Windows, by strtod_l in the "C" locale
// on Apple's systems, where such a text never meets the cap. A sign before no
// number gives 0.0, where MinGW-w64's strtod gives a zero with the sign.

namespace {

// The value of text rounded to nearest. text is a number in the grammar of
// strtod: its first digit, not zero, then a point and the other digits when
// there are any, then "e" and a power of ten, or, after "0x", "p" and a power
// of two; order is that power, which lies within the range of doubles.
using Rounding = double (*)(const std::string& text, bool hexadecimal, long long order);

#if defined(__cpp_lib_to_chars)
double RoundedByFromChars(const std::string& text, bool hexadecimal, long long order) {
  // from_chars reads hexadecimal digits without their "0x".
  const char* const first = text.data() + (hexadecimal ? 2 : 0);
  double value = 0.0;
  const std::from_chars_result read =
      std::from_chars(first, text.data() + text.size(), value,
                      hexadecimal ? std::chars_format::hex : std::chars_format::scientific);
  if (read.ec == std::errc::result_out_of_range) return order >= 0 ? HUGE_VAL : 0.0;
  return value;
}
#endif

#if !defined(__MINGW32__)
double RoundedByStrtod(const std::string& text, bool, long long) {
  return strtod_l(text.c_str(), nullptr, CLocale());
}
#endif

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Steps over word (lower case) when text starts with it in any case.
bool Skip(const char*& text, const char* word) {
  const char* at = text;
  for (; *word != '\0'; ++word, ++at) {
    if (Lower(*at) != *word) return false;
  }
  text = at;
  return true;
}

// The exponent at text, after its letter: an optional sign and decimal
// digits, 0 when there are none. Its magnitude is read exactly up to limit
// and stays there once past it, so that no number of digits overflows it.
long long Exponent(const char* text, long long limit) {
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  long long magnitude = 0;
  for (; IsDigit(*text); ++text) {
    const int digit = *text - '0';
    magnitude = magnitude > (limit - digit) / 10 ? limit : 10 * magnitude + digit;
  }
  return negative ? -magnitude : magnitude;
}

// significand (digits of the radix, the first not zero) over
// radix^fractionDigits, times 10^exponent, or times 2^exponent when
// hexadecimal, rounded to nearest. exponent is the text after the exponent's
// letter, or null when the number has none.
double Scaled(const std::string& significand, long long fractionDigits, const char* exponent,
              bool hexadecimal, Rounding round) {
  // The power of ten, or of two, of the first digit before the exponent.
  const long long digitBits = hexadecimal ? 4 : 1;
  const long long lead =
      digitBits * (static_cast<long long>(significand.size()) - 1 - fractionDigits);
  // The value is at least radix^order and below radix^(order + 1) (radix 10),
  // or below 2^(order + 4) (hexadecimal digits, binary exponent).
  const long long beyondLargest = hexadecimal ? 1024 : 309;
  const long long belowHalfSmallest = hexadecimal ? -1079 : -325;
  // An exponent beyond limit puts the order past one of the two bounds,
  // whatever the digits. The counts of the digits of a text in memory are
  // far below 2^59, so no sum here overflows.
  const long long limit = (lead < 0 ? -lead : lead) - belowHalfSmallest;
  const long long order = lead + (exponent != nullptr ? Exponent(exponent, limit) : 0);
  if (order >= beyondLargest) return HUGE_VAL;
  if (order <= belowHalfSmallest) return 0.0;

  // From here the first digit carries the whole exponent, which lies within
  // the range of doubles.
  std::string text = hexadecimal ? "0x" : "";
  text += significand[0];
  if (significand.size() > 1) {
    text += '.';
    text.append(significand, 1, std::string::npos);
  }
  text += hexadecimal ? 'p' : 'e';
  text += std::to_string(order);
  return round(text, hexadecimal, order);
}

// The text after an exponent letter, one of the two given, at text; null
// when text does not begin with either.
const char* AfterLetter(const char* text, char lower, char upper) {
  return *text == lower || *text == upper ? text + 1 : nullptr;
}

void DropLeadingZeros(std::string& digits) {
  const size_t first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() : first);
}

// The digits after "0x": hexadecimal digits with an optional point, then an
// optional binary exponent "p" [sign] decimal digits.
double Hexadecimal(const char* text, Rounding round) {
  std::string significand;
  long long fractionDigits = 0;
  while (IsHexDigit(*text)) significand += *text++;
  if (*text == '.') {
    for (++text; IsHexDigit(*text); ++text, ++fractionDigits) significand += *text;
  }
  DropLeadingZeros(significand);
  if (significand.empty()) return 0.0;
  return Scaled(significand, fractionDigits, AfterLetter(text, 'p', 'P'), true, round);
}

// Without its sign. False when text does not begin with a number.
bool Unsigned(const char* text, Rounding round, double* value) {
  *value = 0.0;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    *value = Hexadecimal(text + 2, round);
    return true;
  }
  const char* word = text;
  if (Skip(word, "inf")) {
    *value = HUGE_VAL;
    return true;
  }
  if (Skip(word, "nan")) {
    // A NaN and its payload, "nan(...)", are read without a decimal point,
    // so the C library's own reading is the same in every locale.
#if defined(__MINGW32__)
    *value = __mingw_strtod(text, nullptr);
#else
    *value = strtod_l(text, nullptr, CLocale());
#endif
    return true;
  }

  bool sawZero = false;
  while (*text == '0') {
    sawZero = true;
    ++text;
  }
  // The digits from the first that is not zero to the last that is not zero
  // after the point; fractionDigits counts those after the point.
  std::string significand;
  long long fractionDigits = 0;
  while (IsDigit(*text)) significand += *text++;
  if (*text == '.') {
    long long zeros = 0;
    for (++text; IsDigit(*text); ++text) {
      sawZero = true;
      if (*text == '0') {
        ++zeros;
        continue;
      }
      if (!significand.empty()) significand.append(static_cast<size_t>(zeros), '0');
      significand += *text;
      fractionDigits += zeros + 1;
      zeros = 0;
    }
  }
  if (significand.empty()) return sawZero;

  *value = Scaled(significand, fractionDigits, AfterLetter(text, 'e', 'E'), false, round);
  return true;
}

double ByParts(const char* text, Rounding round) {
  while (IsSpace(*text)) ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  double value = 0.0;
  // A sign with no number after it reads as 0.0, without the sign.
  if (!Unsigned(text, round, &value)) return 0.0;
  return negative ? -value : value;
}

}  // namespace

#if defined(__cpp_lib_to_chars)
double ReadNumberByParts(const char* text) { return ByParts(text, RoundedByFromChars); }
#endif

#if !defined(__MINGW32__)
double ReadNumberByPartsStrtod(const char* text) { return ByParts(text, RoundedByStrtod); }
#endif

// Which reader each platform's ReadNumber is; the tests of every build run
// the readers built there.
#if defined(__MINGW32__)
double ReadNumber(const char* text) { return ReadNumberByParts(text); }
#elif defined(__APPLE__)
double ReadNumber(const char* text) { return ReadNumberByPartsStrtod(text); }
#else
double ReadNumber(const char* text) { return strtod_l(text, nullptr, CLocale()); }
#endif

}  // namespace Filters::Impl
