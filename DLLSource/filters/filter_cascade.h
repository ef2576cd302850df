#ifndef TAVRIN_FILTERS_FILTER_CASCADE_H
#define TAVRIN_FILTERS_FILTER_CASCADE_H

#include <cmath>

namespace Filters::Impl::Algorithms {

// One direct-form-II section of an IIR cascade. Leading coefficients are 1;
// feedback coefficients carry the sign they have in the transfer function and
// are subtracted inside the section.
class IFilterCascade {
 public:
  IFilterCascade() = default;
  IFilterCascade(const IFilterCascade&) = delete;
  IFilterCascade& operator=(const IFilterCascade&) = delete;

  virtual double Filter(double x) = 0;
  virtual void Reset() = 0;
  virtual ~IFilterCascade() = default;
};

// First-order section, H(z) = (1 + b1·z⁻¹) / (1 + a1·z⁻¹):
//   w[n] = x[n] − a1·w[n−1]
//   y[n] = w[n] + b1·w[n−1]
class HalfFilterCascade final : public IFilterCascade {
 public:
  HalfFilterCascade(double a1, double b1);

  double Filter(double x) override;
  void Reset() override;

  // One sample through a first-order section whose delay value the caller
  // holds (Filter runs it on w1; array loops on a copy kept in a register).
  static double Step(double x, double a1, double b1, double& w1) {
    const double w = x - a1 * w1;
    const double y = w + b1 * w1;
    w1 = w;
    return y;
  }

  // Plain data: the parser's tests read the coefficients back.
  double w1 = 0.0;
  double a1;
  double b1;
};

// Second-order section, H(z) = (1 + b1·z⁻¹ + b2·z⁻²) / (1 + a1·z⁻¹ + a2·z⁻²):
//   w[n] = x[n] − (a1·w[n−1] + a2·w[n−2])
//   y[n] = w[n] + (b1·w[n−1] + b2·w[n−2])
// Each bracketed sum is formed before it meets x[n] or w[n].
class FullfilterCascade final : public IFilterCascade {
 public:
  FullfilterCascade(double b2, double b1, double a2, double a1);

  double Filter(double x) override;
  void Reset() override;

  // One sample through a second-order section whose delay values the caller
  // holds, as Half's Step.
  static double Step(double x, double a1, double a2, double b1, double b2, double& w1, double& w2) {
#if defined(TAVRIN_FUSED_SECTIONS)
    // The iOS framework: each sum is one fused multiply-add, the w2 product
    // added unrounded to the rounded w1 product.
    const double f = std::fma(a2, w2, a1 * w1);
    const double g = std::fma(b2, w2, b1 * w1);
#else
    const double f = a1 * w1 + a2 * w2;
    const double g = b1 * w1 + b2 * w2;
#endif
    w2 = w1;
    w1 = x - f;
    return w1 + g;
  }

  double w2 = 0.0;
  double a2;
  double b2;
  double w1 = 0.0;
  double a1;
  double b1;
};

}  // namespace Filters::Impl::Algorithms

#endif  // TAVRIN_FILTERS_FILTER_CASCADE_H
