#ifndef TAVRIN_TESTS_SUPPORT_SAMPLE_ARRAYS_H
#define TAVRIN_TESTS_SUPPORT_SAMPLE_ARRAYS_H

// Test conveniences around the analyser's sample buffers: comparing one with
// expected values, filling one with given values, pushing a vector.

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "math/tavrin_math.h"

namespace QVMath::Tavrin {

// Found by argument lookup, so that EXPECT_EQ compares a buffer with values.
inline bool operator==(const SampleArray& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace QVMath::Tavrin

namespace tavrin_test {

// The buffer holds exactly these values.
inline void SetValues(QVMath::Tavrin::SampleArray& array, std::initializer_list<double> values) {
  array.clear();
  std::copy(values.begin(), values.end(), array.extend(values.size()));
}

inline void Push(QVMath::Tavrin::MathLib& lib, const std::vector<double>& volts) {
  lib.pushData(volts.data(), volts.size());
}

}  // namespace tavrin_test

#endif  // TAVRIN_TESTS_SUPPORT_SAMPLE_ARRAYS_H
