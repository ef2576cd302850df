#ifndef TAVRIN_TESTS_SUPPORT_FILTER_FIXTURES_H
#define TAVRIN_TESTS_SUPPORT_FILTER_FIXTURES_H

// Shared pieces of the filter tests: filters and lists made from texts, the
// analyser's 250 Hz texts and helpers to read a parse result.

#include <string>
#include <vector>

#include "math/built_in_texts.h"
#include "support/handles.h"
#include "tavrin_utils.h"

namespace tavrin_test {

// The analyser's 250 Hz band-pass and band-stop texts.
inline constexpr const char* kBandPass250 = QVMath::Tavrin::builtInTextsFor(250)->bandPass;
inline constexpr const char* kBandStop250 = QVMath::Tavrin::builtInTextsFor(250)->bandStop;
// The catalogue's high-pass design for 0.1 Hz at 1000 Hz.
inline const char kHighPass0p1At1000[] =
    "K = .9993718788097059\n\nTerm 1:\n1, -1\n1, -.9993718787787191\n\nTerm 2:\n1, -2., 1\n"
    "1, -1.999371484180516, .9993718788406927\n";

inline std::vector<char> Buffer(const std::string& text);

inline FilterPtr MakeFilter(const std::string& text) {
  std::vector<char> buffer = Buffer(text);
  return FilterPtr(create_custom_TFilter(buffer.data(), nullptr));
}

// A writable, NUL-terminated copy of a text, as a caller's buffer.
inline std::vector<char> Buffer(const std::string& text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  return buffer;
}

inline ListPtr MakeList() { return ListPtr(create_TFilterList(nullptr)); }

inline std::string ToCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace tavrin_test

#endif  // TAVRIN_TESTS_SUPPORT_FILTER_FIXTURES_H
