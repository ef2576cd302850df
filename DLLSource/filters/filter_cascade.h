#ifndef TAVRIN_FILTERS_FILTER_CASCADE_H
#define TAVRIN_FILTERS_FILTER_CASCADE_H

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

  double w2 = 0.0;
  double a2;
  double b2;
  double w1 = 0.0;
  double a1;
  double b1;
};

}  // namespace Filters::Impl::Algorithms

#endif  // TAVRIN_FILTERS_FILTER_CASCADE_H
