#include "filters/iir_filter.h"

#include <array>
#include <cstddef>
#include <typeinfo>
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

// The most second-order sections filtered in one loop over the values: their
// delay values and most of their coefficients stay in the sixteen vector
// registers of x86 (SSE2) and arm64 alike.
constexpr std::size_t kMaxRun = 6;
// The most sections of one filter in a run.
constexpr std::size_t kMaxFilterRun = 4;

#if defined(__clang__)
#  define TAVRIN_UNROLL _Pragma("unroll")
#elif defined(__GNUC__)
#  define TAVRIN_UNROLL _Pragma("GCC unroll 8")
#else
#  define TAVRIN_UNROLL
#endif

// Each value passes through the N sections in order before the next value
// enters, as the per-sample path passes it: the same operations in the same
// order, with no call between the sections. When the run joins two filters,
// their sections meet at M, where the value is multiplied by the second
// filter's gain (M = N: one filter, no gain inside the run).
template <std::size_t N, std::size_t M>
void FilterRun(FullfilterCascade* const* run, double middleGain, double* values, int count) {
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
      if (k == M) v = middleGain * v;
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

using RunLoop = void (*)(FullfilterCascade* const*, double, double*, int);

// The loop for n1 sections of one filter followed by n2 of the next.
template <std::size_t N1, std::size_t N2>
constexpr RunLoop LoopFor() {
  if constexpr (N1 == 0 || N1 + N2 > kMaxRun) {
    return nullptr;
  } else {
    return &FilterRun<N1 + N2, N1>;
  }
}

// Row N1 of the table: the loops for N1 sections followed by each count N2.
template <std::size_t N1, std::size_t... N2>
constexpr std::array<RunLoop, sizeof...(N2)> LoopsAfter(std::index_sequence<N2...>) {
  return {LoopFor<N1, N2>()...};
}

template <std::size_t... N1>
constexpr auto AllLoops(std::index_sequence<N1...> counts) {
  return std::array{LoopsAfter<N1>(counts)...};
}

// kRunLoops[n1][n2], for 0 <= n1, n2 <= kMaxFilterRun; null where there is
// none (n1 = 0 or n1 + n2 > kMaxRun).
constexpr auto kRunLoops = AllLoops(std::make_index_sequence<kMaxFilterRun + 1>());

// IirFilter::Filter takes kRunLoops[n][0] for every run of one filter, up to
// kMaxFilterRun sections; LoopFor gives a loop to each run of up to kMaxRun.
static_assert(kMaxFilterRun <= kMaxRun, "every run of one filter must have its loop");

// The section as a second-order one, or null. The section classes are final:
// comparing the dynamic type is enough, and cheaper than a dynamic cast.
FullfilterCascade* AsFull(IFilterCascade* section) {
  return typeid(*section) == typeid(FullfilterCascade) ? static_cast<FullfilterCascade*>(section)
                                                       : nullptr;
}

// The second-order sections from sections[from] on, at most limit of them,
// into run; returns their number.
std::size_t CollectRun(const std::vector<IFilterCascade*>& sections, std::size_t from,
                       std::size_t limit, FullfilterCascade** run) {
  std::size_t n = 0;
  while (n < limit && from + n < sections.size()) {
    FullfilterCascade* full = AsFull(sections[from + n]);
    if (full == nullptr) break;
    run[n++] = full;
  }
  return n;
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
    FullfilterCascade* run[kMaxFilterRun];
    const std::size_t n = CollectRun(sections, k, kMaxFilterRun, run);
    if (n > 0) {
      kRunLoops[n][0](run, 1.0, values, count);
      k += n;
    } else if (auto* half = dynamic_cast<HalfFilterCascade*>(sections[k])) {
      FilterHalf(*half, values, count);
      ++k;
    } else {
      for (int i = 0; i < count; ++i) values[i] = sections[k]->Filter(values[i]);
      ++k;
    }
  }
}

bool IirFilter::FilterTogether(IirFilter& first, IirFilter& second, double* values, int count) {
  const std::size_t n1 = first.sections.size();
  const std::size_t n2 = second.sections.size();
  if (n1 == 0 || n1 > kMaxFilterRun || n2 == 0 || n2 > kMaxFilterRun ||
      kRunLoops[n1][n2] == nullptr) {
    return false;
  }
  FullfilterCascade* run[kMaxRun];
  if (CollectRun(first.sections, 0, n1, run) != n1 ||
      CollectRun(second.sections, 0, n2, run + n1) != n2) {
    return false;
  }
  if (count <= 0) return true;
  for (int i = 0; i < count; ++i) values[i] = first.gain * values[i];
  kRunLoops[n1][n2](run, second.gain, values, count);
  return true;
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
