#ifndef TAVRIN_MATH_INVERSE_SQUARE_H
#define TAVRIN_MATH_INVERSE_SQUARE_H

#include <cmath>
#include <cstdint>
#include <cstring>

namespace QVMath::Tavrin {

#if defined(__GLIBC__)

// pow(v, -2.0), bit for bit as the C library's pow returns it, mostly without
// calling it. 1.0 / (v * v) rounds twice and differs from pow on about a
// quarter of all values, and glibc's pow is not correctly rounded, so no
// closed formula matches it everywhere. What glibc does promise is an error
// below 0.54 ULP: so where the exact 1/v² lies within 0.44 ULP of a double d
// that is not a power of two (whose neighbours are then both more than
// 0.54 ULP away), pow must return d. The exact value is followed in
// double-double arithmetic (Dekker's products, no fused operations); every
// other value (about one in eight, and zeros, subnormals, infinities, NaN and
// magnitudes beyond 2^±450) goes to pow itself.
inline double inverseSquare(double v) {
  const double a = std::fabs(v);
  if (!(a >= 0x1p-450 && a <= 0x1p450)) return std::pow(v, -2.0);
  constexpr double kSplit = 134217729.0;  // 2^27 + 1: halves of 26 bits
  // a·a = p + e exactly.
  const double ca = kSplit * a;
  const double ah = ca - (ca - a);
  const double al = a - ah;
  const double p = a * a;
  const double e = ((ah * ah - p) + 2.0 * (ah * al)) + al * al;
  // q·p = qp + qpe exactly.
  const double q = 1.0 / p;
  const double cq = kSplit * q;
  const double qh = cq - (cq - q);
  const double ql = q - qh;
  const double cp = kSplit * p;
  const double ph = cp - (cp - p);
  const double pl = p - ph;
  const double qp = q * p;
  const double qpe = ((qh * ph - qp) + qh * pl + ql * ph) + ql * pl;
  // r = 1 - q·(p + e) to about 2^-105 (1 - qp is exact), and
  // 1/(p + e) = q / (1 - r) = q + q·r + O(q·r²): the exact value lies q·r
  // from q, and d is the double nearest to it (or next to that, near a tie).
  const double r = ((1.0 - qp) - qpe) - q * e;
  const double qr = q * r;
  const double d = q + qr;
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  const std::uint64_t kMantissa = (std::uint64_t{1} << 52) - 1;
  if ((bits & kMantissa) != 0) {
    const std::uint64_t ulpBits = (bits & ~kMantissa) - (std::uint64_t{52} << 52);
    double ulp;
    std::memcpy(&ulp, &ulpBits, sizeof ulp);
    // The exact value lies (q - d) + q·r from d; q - d is exact.
    if (std::fabs((q - d) + qr) <= 0.44 * ulp) return d;
  }
  return std::pow(v, -2.0);
}

#else

// Other C libraries document no error bound for pow: it is called as it is.
inline double inverseSquare(double v) { return std::pow(v, -2.0); }

#endif

}  // namespace QVMath::Tavrin

#endif  // TAVRIN_MATH_INVERSE_SQUARE_H
