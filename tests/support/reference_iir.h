#ifndef TAVRIN_TESTS_SUPPORT_REFERENCE_IIR_H
#define TAVRIN_TESTS_SUPPORT_REFERENCE_IIR_H

// The section recurrences restated independently of the library, with the
// same grouping of sums, for bit-for-bit comparisons.

#include <vector>

namespace tavrin_test {

struct RefFirstOrder {  // first-order direct-form-II section
  double b1, a1, w1 = 0;
  double Filter(double x) {
    const double w = x - a1 * w1;
    const double y = w + b1 * w1;
    w1 = w;
    return y;
  }
};

struct RefBiquad {  // second-order direct-form-II section
  double b1, b2, a1, a2, w1 = 0, w2 = 0;
  double Filter(double x) {
    const double f = a1 * w1 + a2 * w2, g = b1 * w1 + b2 * w2;
    w2 = w1;
    w1 = x - f;
    return w1 + g;
  }
};

struct RefSection {
  int order;
  RefFirstOrder first;
  RefBiquad second;
  double Filter(double x) { return order == 1 ? first.Filter(x) : second.Filter(x); }
};

struct RefIir {
  double gain;
  std::vector<RefSection> sections;
  double Filter(double x) {
    double v = gain * x;
    for (auto& s : sections) v = s.Filter(v);
    return v;
  }
};

}  // namespace tavrin_test

#endif  // TAVRIN_TESTS_SUPPORT_REFERENCE_IIR_H
