#ifndef TAVRIN_MATH_HOP_KERNELS_H
#define TAVRIN_MATH_HOP_KERNELS_H

// The analyser's loops over a hop: the squared slope, the moving means and
// the scores of the samples. Each runs in one of several forms, chosen by its
// first argument; every form gives the same values, bit for bit, as the
// one-value form. Defined here, inline, so that each loop compiles into the
// analyser's step that runs it, as if written there.
//
// The build turns contraction off (-ffp-contract=off): every product and sum
// is rounded on its own. The only fused multiply-adds are the inverse
// square's explicit ones, which form the exact errors of products and so give
// the same values as the rounded form.

#include <algorithm>
#include <cstring>

#include "math/inverse_square.h"
#include "math/lanes.h"

namespace QVMath::Tavrin {

// How many samples a kernel takes per operation. A kernel without a form as
// wide as asked runs its widest narrower one: the squared slope and the
// scores go two lanes at most, only the moving means take four.
enum class LaneWidth { kOneValue, kTwoLanes, kFourLanes };

// How the scores' inverse square forms the exact errors of its products:
// from rounded products alone (Dekker's splitting) or with fused
// multiply-adds. The one-value form always rounds.
enum class Products { kRounded, kFused };

struct KernelVariant {
  LaneWidth width;
  Products products;
};

// What a score depends on besides the sample and its integrated value.
struct ScoreTerms {
  double P;  // the last R peak's position
  double M;  // the mean peak interval
  double positionWeight;
  double sdPeakInterval;
  double meanPeakValue;
  double sdPeakValue;
  double amplitudeWeight;
};

// The variant for this processor, checked once: four lanes where it has AVX
// and fused products where it has FMA (x86-64 on Linux and macOS); two lanes
// and rounded products on every other build with vector extensions (SSE2 on
// x86, NEON on arm64); one value without them. A variant beyond it must not
// run here; every narrower one may.
inline KernelVariant processorVariant() {
#if defined(TAVRIN_HAVE_WIDE_LANES)
  static const KernelVariant variant = {
      __builtin_cpu_supports("avx") ? LaneWidth::kFourLanes : LaneWidth::kTwoLanes,
      __builtin_cpu_supports("fma") ? Products::kFused : Products::kRounded};
  return variant;
#elif defined(TAVRIN_HAVE_LANES)
  return {LaneWidth::kTwoLanes, Products::kRounded};
#else
  return {LaneWidth::kOneValue, Products::kRounded};
#endif
}

namespace hop_kernels {

// ((2 f[n] + f[n-1] - f[n-3] - 2 f[n-4]) / 8)^2, summed in this order, for
// one n or for lanes of n side by side; load(k) gives f[n - k].
template <class V, class Load>
TAVRIN_ALWAYS_INLINE V squaredSlope(Load load) {
  V t = 2.0 * load(0);
  t = load(1) + t;
  t = t - load(3);
  t = t - 2.0 * load(4);
  t = t / 8.0;
  return t * t;
}

// The count moving means at n, n + 1, ..., in kVectors vectors of type V
// (count more than kVectors - 1 vectors hold, at most kVectors), each summed
// newest value first from 0.0 in a lane of its own, then divided, all the
// sums advancing together; V = double and one vector give the one-value
// form. When count is not a multiple of the vector width, the last vector
// overlaps the one before it and writes the shared means again, with the
// same values. Unrolled so that the accumulators stay in registers; always
// inlined, so that the caller's instruction set applies.
template <class V, int kVectors>
TAVRIN_ALWAYS_INLINE void meansSideBySide(const double* d, int n, int window, double* out,
                                          int count) {
  constexpr int kWidth = static_cast<int>(sizeof(V) / sizeof(double));
  int offset[kVectors];
  V sums[kVectors];
  TAVRIN_UNROLL_ALL
  for (int j = 0; j < kVectors; ++j) {
    offset[j] = std::min(kWidth * j, count - kWidth);
    sums[j] = V{};
  }
  for (int k = 0; k < window; ++k) {
    const double* newest = d + n - k;
    TAVRIN_UNROLL_ALL
    for (int j = 0; j < kVectors; ++j) {
      V x;
      std::memcpy(&x, newest + offset[j], sizeof x);
      sums[j] = sums[j] + x;
    }
  }
  const V divisor = V{} + static_cast<double>(window);
  TAVRIN_UNROLL_ALL
  for (int j = 0; j < kVectors; ++j) {
    const V mean = sums[j] / divisor;
    std::memcpy(out + offset[j], &mean, sizeof mean);
  }
}

#if defined(TAVRIN_HAVE_LANES)
// The means from n to to - 1 in blocks of kVectors vectors, out pointing at
// mean n; the rest, if it fills at least one vector, in one narrower block.
// Returns the first mean not written.
template <class V, int kVectors>
TAVRIN_ALWAYS_INLINE int meansInBlocks(const double* d, int n, int to, int window, double* out) {
  constexpr int kWidth = static_cast<int>(sizeof(V) / sizeof(double));
  constexpr int kBlock = kVectors * kWidth;
  const int first = n;
  for (; n + kBlock <= to; n += kBlock) {
    meansSideBySide<V, kVectors>(d, n, window, out + (n - first), kBlock);
  }
  const int rest = to - n;
  double* const restOut = out + (n - first);
  switch ((rest + kWidth - 1) / kWidth) {
    case 8:
      meansSideBySide<V, 8>(d, n, window, restOut, rest);
      break;
    case 7:
      meansSideBySide<V, 7>(d, n, window, restOut, rest);
      break;
    case 6:
      meansSideBySide<V, 6>(d, n, window, restOut, rest);
      break;
    case 5:
      meansSideBySide<V, 5>(d, n, window, restOut, rest);
      break;
    case 4:
      meansSideBySide<V, 4>(d, n, window, restOut, rest);
      break;
    case 3:
      meansSideBySide<V, 3>(d, n, window, restOut, rest);
      break;
    case 2:
      meansSideBySide<V, 2>(d, n, window, restOut, rest);
      break;
    default:
      if (rest < kWidth) return n;  // less than one vector: the caller's
      meansSideBySide<V, 1>(d, n, window, restOut, rest);
      break;
  }
  return to;
}

#  if defined(TAVRIN_HAVE_WIDE_LANES)
// Four doubles per vector where the processor has AVX: 32 means at a time
// for the hops of 500 and 1000 Hz and for the training window.
__attribute__((target("avx"))) inline int meansInWideBlocks(const double* d, int n, int to,
                                                            int window, double* out) {
  return meansInBlocks<WideLanes, 8>(d, n, to, window, out);
}
#  endif
#endif

// The scoring rule, for one sample (V = double) or for lanes of samples
// (V = Lanes) with the same operations in the same order (absolute and pick
// for either: lanes.h).
template <class V>
inline V splat(double value) {
  return V{} + value;
}

// Each band overrides the wider ones before it.
template <class V>
inline V timingWeight(V x) {
  V g = splat<V>(0.0);
  g = pick(x < 2.0, -0.8, g);
  g = pick(x < 1.85, -1.8, g);
  g = pick(x < 1.45, -3.8, g);
  g = pick(x < 1.15, -8.0, g);
  g = pick(x <= 0.9, -10.2, g);
  g = pick(x <= 0.4, -8.0, g);
  return g;
}

// The score of sample l whose integrated value is v (hopScores gives the
// rule); kFused: v^-2 with fused multiply-adds (see inverseSquare).
template <class V, bool kFused = false>
TAVRIN_ALWAYS_INLINE V scoreOf(const ScoreTerms& t, V l, V v) {
  const V x = (l - t.P) / t.M;
  const V G = timingWeight<V>(x);
  const V T = t.positionWeight * (absolute(t.P + (t.M - l)) / t.sdPeakInterval);
  const V Q = (absolute(t.meanPeakValue - v) / t.sdPeakValue) * t.amplitudeWeight;
  return (1.0 + (T + Q)) * (inverseSquare<kFused>(v) * G);
}

#if defined(TAVRIN_HAVE_LANES)
// The scores in pairs, for n >= 2; an odd count's last pair overlaps the one
// before and writes its score again, with the same value.
template <bool kFused>
TAVRIN_ALWAYS_INLINE void scorePairs(const ScoreTerms& t, int s, const double* v, double* out,
                                     int n) {
  for (int k = 0; k < n; k += 2) {
    const int at = k + 2 <= n ? k : n - 2;
    const double l = static_cast<double>(s + at);
    storeLanes(out + at, scoreOf<Lanes, kFused>(t, Lanes{l, l + 1.0}, loadLanes(v + at)));
  }
}

#  if defined(TAVRIN_HAVE_FUSED_LANES)
__attribute__((target("fma"))) inline void scorePairsFused(const ScoreTerms& t, int s,
                                                           const double* v, double* out, int n) {
  scorePairs<true>(t, s, v, out, n);
}
#  endif
#endif

}  // namespace hop_kernels

// out[k] = ((2 f[n] + f[n-1] - f[n-3] - 2 f[n-4]) / 8)^2 for n = from + k,
// from <= n < to: the squared five-point slope of the filtered signal f.
TAVRIN_ALWAYS_INLINE void squaredSlopes([[maybe_unused]] LaneWidth width, const double* f, int from,
                                        int to, double* out) {
  using hop_kernels::squaredSlope;
  int n = from;
#if defined(TAVRIN_HAVE_LANES)
  if (width != LaneWidth::kOneValue) {
    for (; n + 2 <= to; n += 2) {
      const double* at = f + n;
      storeLanes(out + (n - from), squaredSlope<Lanes>([at](int k) { return loadLanes(at - k); }));
    }
  }
#endif
  for (; n < to; ++n) {
    const double* at = f + n;
    out[n - from] = squaredSlope<double>([at](int k) { return at[-k]; });
  }
}

// out[k] = the mean of d[n - window + 1 .. n] for n = from + k, from <= n < to.
// Every mean is summed afresh, newest value first, from 0.0, then divided by
// window: no running sum, so each value is reproducible on its own.
TAVRIN_ALWAYS_INLINE void movingMeans([[maybe_unused]] LaneWidth width, const double* d, int from,
                                      int to, int window, double* out) {
  int n = from;
#if defined(TAVRIN_HAVE_LANES)
#  if defined(TAVRIN_HAVE_WIDE_LANES)
  if (width == LaneWidth::kFourLanes) n = hop_kernels::meansInWideBlocks(d, n, to, window, out);
#  endif
  if (width != LaneWidth::kOneValue) {
    n = hop_kernels::meansInBlocks<Lanes, 8>(d, n, to, window, out + (n - from));
  }
#endif
  for (; n < to; ++n) hop_kernels::meansSideBySide<double, 1>(d, n, window, out + (n - from), 1);
}

// out[k] = the score of sample l = s + k, whose integrated value is v[k], for
// k < n:
//   (1 + (T + Q)) · (v^-2 · G), with
//   x = (l - P) / M, G = timingWeight(x),
//   T = positionWeight · (|P + (M - l)| / sdPeakInterval)  (timing term),
//   Q = (|meanPeakValue - v| / sdPeakValue) · amplitudeWeight  (amplitude term),
// v^-2 exactly as pow(v, -2.0) gives it (inverseSquare).
TAVRIN_ALWAYS_INLINE void hopScores([[maybe_unused]] KernelVariant variant, const ScoreTerms& terms,
                                    int s, const double* v, double* out, int n) {
#if defined(TAVRIN_HAVE_LANES)
  if (variant.width != LaneWidth::kOneValue && n >= 2) {
#  if defined(TAVRIN_HAVE_FUSED_LANES)
    if (variant.products == Products::kFused) {
      hop_kernels::scorePairsFused(terms, s, v, out, n);
      return;
    }
#  endif
    hop_kernels::scorePairs<false>(terms, s, v, out, n);
    return;
  }
#endif
  for (int k = 0; k < n; ++k) {
    out[k] = hop_kernels::scoreOf(terms, static_cast<double>(s + k), v[k]);
  }
}

// The timing weight G of a candidate x mean intervals after the last R peak:
// -8 up to 0.4, -10.2 up to 0.9, -8 below 1.15, -3.8 below 1.45, -1.8 below
// 1.85, -0.8 below 2, and 0 from 2 on and for NaN.
inline double timingWeight(double x) { return hop_kernels::timingWeight(x); }

}  // namespace QVMath::Tavrin

#endif  // TAVRIN_MATH_HOP_KERNELS_H
