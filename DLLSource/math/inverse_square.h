#ifndef TAVRIN_MATH_INVERSE_SQUARE_H
#define TAVRIN_MATH_INVERSE_SQUARE_H

#include <cmath>
#include <cstdint>
#include <cstring>

#include "math/lanes.h"

#if defined(TAVRIN_HAVE_FUSED_LANES)
#  include <immintrin.h>
#endif

namespace QVMath::Tavrin {

#if defined(__GLIBC__)

// pow(v, -2.0), bit for bit as the C library's pow returns it, mostly without
// calling it. 1.0 / (v * v) rounds twice and differs from pow on about a
// quarter of all values, and glibc's pow is not correctly rounded, so no
// closed formula matches it everywhere. What glibc does promise is an error
// below 0.54 ULP: so where the exact 1/v² lies within 0.44 ULP of a double d
// that is not a power of two (whose neighbours are then both more than
// 0.54 ULP away), pow must return d. The exact value is followed in
// double-double arithmetic, the exact errors of its products from Dekker's
// splitting or, where the processor has them, from fused multiply-adds.
//
// The error budget: with a = |v|, p = a·a and q = 1/p rounded, r = 1 - q·a²
// is below 2^-51 and is formed to within 2^-103 (1 - q·p is exact, each later
// rounding adds at most 2^-104); taking q + q·r for q / (1 - r) leaves out
// q·r² (at most about q·2^-102), and rounding q·r and the final sum adds at
// most about q·2^-103. An ULP of d is more than d·2^-53, so the computed
// distance lies within 2^-48 ULP of the exact one (2^-51 seen over random
// values): where it passes 0.44 ULP, the exact value lies within 0.45 ULP of
// d and every other double more than 0.55 ULP from it, beyond pow's 0.54.
//
// That holds while no value on the way overflows or is cut to the steps of
// the subnormal range (2^-1074). Within 2^±450, p and q lie within 2^±900;
// the products of the low halves of a·a come in steps of 2^-104 of a², and
// the distance is about 2^-53 of d: both stay above 2^-1004, and would reach
// the subnormal range only beyond about 2^±484. Magnitudes beyond 2^±450, a
// margin of 2^34 inside that, go to pow itself, as do the values the test
// leaves undecided (about one in eight), zeros, subnormals, infinities and
// NaN.

namespace inverse_square {

// Dekker's exact product: x·y = product + the returned error, for x and y
// within 2^±450.
template <class V>
TAVRIN_ALWAYS_INLINE V splitProductError(V x, V y, V product) {
  constexpr double kSplit = 134217729.0;  // 2^27 + 1: halves of 26 bits
  const V cx = kSplit * x;
  const V xh = cx - (cx - x);
  const V xl = x - xh;
  const V cy = kSplit * y;
  const V yh = cy - (cy - y);
  const V yl = y - yh;
  return ((xh * yh - product) + xh * yl + xl * yh) + xl * yl;
}

// The rest of nearest, from q = 1/p, qp = q·p and the exact errors
// e = a·a - p (p = a·a) and qpe = q·p - qp.
template <class V>
TAVRIN_ALWAYS_INLINE void fromProducts(V q, V qp, V e, V qpe, V& d, V& distance) {
  // r = 1 - q·(p + e) to about 2^-105 (1 - qp is exact), and
  // 1/(p + e) = q / (1 - r) = q + q·r + O(q·r²): the exact value lies q·r
  // from q, and (q - d) + q·r from d, where q - d is exact.
  const V r = ((1.0 - qp) - qpe) - q * e;
  const V qr = q * r;
  d = q + qr;
  distance = (q - d) + qr;
}

#  if defined(TAVRIN_HAVE_FUSED_LANES)
// nearest for lanes with the exact errors of the products from fused
// multiply-adds: the same exact values as Dekker's, in fewer operations. Only
// for processors with FMA; inlined into callers compiled for them.
__attribute__((target("fma"))) inline void nearestFused(Lanes a, Lanes& d, Lanes& distance) {
  const Lanes p = a * a;
  const Lanes q = 1.0 / p;
  const Lanes qp = q * p;
  fromProducts(q, qp, Lanes(_mm_fmsub_pd(a, a, p)), Lanes(_mm_fmsub_pd(q, p, qp)), d, distance);
}
#  endif

// For a = |v| within 2^±450: d, the double nearest to 1/a² (or next to it,
// near a tie), and the distance of the exact value from d. The same
// operations for one value (V = double) or for lanes of values.
template <class V, bool kFused>
TAVRIN_ALWAYS_INLINE void nearest(V a, V& d, V& distance) {
#  if defined(TAVRIN_HAVE_FUSED_LANES)
  if constexpr (kFused) {
    nearestFused(a, d, distance);
    return;
  }
#  endif
  // a·a = p + e and q·p = qp + qpe exactly.
  const V p = a * a;
  const V q = 1.0 / p;
  const V qp = q * p;
  fromProducts(q, qp, splitProductError(a, a, p), splitProductError(q, p, qp), d, distance);
}

inline std::uint64_t bitsOf(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

inline double fromBits(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

#  if defined(TAVRIN_HAVE_LANES)
inline LaneBits bitsOf(Lanes v) { return reinterpret_cast<LaneBits>(v); }
inline Lanes fromBits(LaneBits bits) { return reinterpret_cast<Lanes>(bits); }
#  endif

// Whether pow(v, -2.0) must be d, for a = |v| (true, or a lane mask of
// all ones): a lies within 2^±450, d is not a power of two, and the exact
// value lies within 0.44 ULP of d.
template <class V>
inline auto isPowResult(V a, V d, V distance) {
  constexpr std::uint64_t kMantissa = (std::uint64_t{1} << 52) - 1;
  const auto bits = bitsOf(d);
  const V ulp = fromBits((bits & ~kMantissa) - (std::uint64_t{52} << 52));
  return (a >= 0x1p-450) & (a <= 0x1p450) & ((bits & kMantissa) != 0) &
         (absolute(distance) <= 0.44 * ulp);
}

}  // namespace inverse_square

template <bool kFused = false>
TAVRIN_ALWAYS_INLINE double inverseSquare(double v) {
  static_assert(!kFused, "fused products serve lanes only");
  const double a = absolute(v);
  double d, distance;
  inverse_square::nearest<double, false>(a, d, distance);
  return inverse_square::isPowResult(a, d, distance) ? d : std::pow(v, -2.0);
}

#  if defined(TAVRIN_HAVE_LANES)
template <bool kFused = false>
TAVRIN_ALWAYS_INLINE Lanes inverseSquare(Lanes v) {
  const Lanes a = absolute(v);
  Lanes d, distance;
  inverse_square::nearest<Lanes, kFused>(a, d, distance);
  const auto decided = inverse_square::isPowResult(a, d, distance);
  const bool first = decided[0] != 0;
  const bool second = decided[1] != 0;
  if (first && second) return d;
  // Built in registers: lanes written one by one to memory and read back
  // whole would stall the load.
  return Lanes{first ? d[0] : std::pow(v[0], -2.0), second ? d[1] : std::pow(v[1], -2.0)};
}
#  endif

#else

// Other C libraries document no error bound for pow: it is called as it is.
template <bool kFused = false>
inline double inverseSquare(double v) {
  return std::pow(v, -2.0);
}

#  if defined(TAVRIN_HAVE_LANES)
template <bool kFused = false>
inline Lanes inverseSquare(Lanes v) {
  return Lanes{std::pow(v[0], -2.0), std::pow(v[1], -2.0)};
}
#  endif

#endif

}  // namespace QVMath::Tavrin

#endif  // TAVRIN_MATH_INVERSE_SQUARE_H
