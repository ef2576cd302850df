#include "filters/iir_filter.h"

#include <array>
#include <cstddef>
#include <utility>

namespace Filters::Impl::Algorithms {

IirFilter::IirFilter(double gain_, std::vector<IFilterCascade*> sections_)
    : gain(gain_), sections(std::move(sections_)) {}

IirFilter::~IirFilter() { DeleteSections(); }

double IirFilter::Filter(double x) {
  double v = gain * x;
  for (IFilterCascade* section : sections) v = section->Filter(v);
  return v;
}

namespace {

// The widest run of second-order sections filtered side by side: the delay
// values of four sections and the coefficients of most fit in the sixteen
// vector registers of x86 (SSE2) and arm64 alike.
constexpr std::size_t kMaxRun = 4;

#if defined(__clang__)
#  define TAVRIN_UNROLL _Pragma("unroll")
#elif defined(__GNUC__)
#  define TAVRIN_UNROLL _Pragma("GCC unroll 8")
#else
#  define TAVRIN_UNROLL
#endif

// Each value passes through the N sections in order before the next value
// enters, as the per-sample path passes it: the same operations in the same
// order, with no call between the sections.
template <std::size_t N>
void FilterRun(FullfilterCascade* const* run, double* values, int count) {
  std::array<double, N> a1, a2, b1, b2, w1, w2;
  TAVRIN_UNROLL
  for (std::size_t k = 0; k < N; ++k) {
    a1[k] = run[k]->a1;
    a2[k] = run[k]->a2;
    b1[k] = run[k]->b1;
    b2[k] = run[k]->b2;
    w1[k] = run[k]->w1;
    w2[k] = run[k]->w2;
  }
  for (int i = 0; i < count; ++i) {
    double v = values[i];
    TAVRIN_UNROLL
    for (std::size_t k = 0; k < N; ++k) {
      v = FullfilterCascade::Step(v, a1[k], a2[k], b1[k], b2[k], w1[k], w2[k]);
    }
    values[i] = v;
  }
  TAVRIN_UNROLL
  for (std::size_t k = 0; k < N; ++k) {
    run[k]->w1 = w1[k];
    run[k]->w2 = w2[k];
  }
}

void FilterHalf(HalfFilterCascade& section, double* values, int count) {
  const double a1 = section.a1;
  const double b1 = section.b1;
  double w1 = section.w1;
  for (int i = 0; i < count; ++i) values[i] = HalfFilterCascade::Step(values[i], a1, b1, w1);
  section.w1 = w1;
}

}  // namespace

void IirFilter::Filter(double* values, int count) {
  if (count <= 0) return;
  for (int i = 0; i < count; ++i) values[i] = gain * values[i];
  // Each section's outputs depend only on its inputs in order: the sections
  // may take the whole array one run after another.
  std::size_t k = 0;
  while (k < sections.size()) {
    FullfilterCascade* run[kMaxRun];
    std::size_t n = 0;
    while (n < kMaxRun && k + n < sections.size()) {
      auto* full = dynamic_cast<FullfilterCascade*>(sections[k + n]);
      if (full == nullptr) break;
      run[n++] = full;
    }
    switch (n) {
      case 4:
        FilterRun<4>(run, values, count);
        break;
      case 3:
        FilterRun<3>(run, values, count);
        break;
      case 2:
        FilterRun<2>(run, values, count);
        break;
      case 1:
        FilterRun<1>(run, values, count);
        break;
      default:
        if (auto* half = dynamic_cast<HalfFilterCascade*>(sections[k])) {
          FilterHalf(*half, values, count);
        } else {
          for (int i = 0; i < count; ++i) values[i] = sections[k]->Filter(values[i]);
        }
        n = 1;
        break;
    }
    k += n;
  }
}

void IirFilter::Reset() {
  for (IFilterCascade* section : sections) section->Reset();
}

void IirFilter::Clear() {
  gain = 1.0;
  DeleteSections();
}

void IirFilter::SetParams(double gain_, std::vector<IFilterCascade*> sections_) {
  DeleteSections();
  gain = gain_;
  sections = std::move(sections_);
}

void IirFilter::DeleteSections() {
  for (IFilterCascade* section : sections) delete section;
  sections.clear();
}

}  // namespace Filters::Impl::Algorithms
