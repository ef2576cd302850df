#ifndef TAVRIN_MATH_LANES_H
#define TAVRIN_MATH_LANES_H

// Two doubles side by side, for the analyser's loops over a hop: SSE2 on x86
// (the baseline of every x86 build, the Windows DLL's too), NEON on arm64.
// The compiler lowers the generic vector operations to either; each lane is
// rounded exactly as the same operation on one double. Compilers without
// vector extensions take the loops one double at a time.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace QVMath::Tavrin {

inline double absolute(double v) { return std::fabs(v); }

// value where holds, otherwise otherwise.
inline double pick(bool holds, double value, double otherwise) { return holds ? value : otherwise; }

}  // namespace QVMath::Tavrin

#if defined(__GNUC__) || defined(__clang__)
#  define TAVRIN_HAVE_LANES 1

namespace QVMath::Tavrin {

typedef double Lanes __attribute__((vector_size(16)));
typedef std::int64_t LaneBits __attribute__((vector_size(16)));

inline Lanes loadLanes(const double* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void storeLanes(double* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

inline Lanes absolute(Lanes v) {
  const LaneBits magnitude = {INT64_MAX, INT64_MAX};
  return reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(v) & magnitude);
}

// Lane by lane: value where the comparison holds, otherwise otherwise.
template <class Mask>
inline Lanes pick(Mask holds, double value, Lanes otherwise) {
  const LaneBits mask = reinterpret_cast<LaneBits>(holds);
  const Lanes values = {value, value};
  return reinterpret_cast<Lanes>((mask & reinterpret_cast<LaneBits>(values)) |
                                 (~mask & reinterpret_cast<LaneBits>(otherwise)));
}

}  // namespace QVMath::Tavrin

// On x86-64 (Linux and macOS), instructions beyond SSE2 that the processor
// may have, for functions compiled for them: AVX (four doubles per vector)
// and fused multiply-add; processorVariant (hop_kernels.h) checks for them.
#  if defined(__x86_64__) && (defined(__linux__) || defined(__APPLE__))
#    define TAVRIN_HAVE_WIDE_LANES 1
#    define TAVRIN_HAVE_FUSED_LANES 1

namespace QVMath::Tavrin {

typedef double WideLanes __attribute__((vector_size(32)));

}  // namespace QVMath::Tavrin
#  endif

#  define TAVRIN_ALWAYS_INLINE __attribute__((always_inline)) inline
#  if defined(__clang__)
#    define TAVRIN_UNROLL_ALL _Pragma("unroll")
#  else
#    define TAVRIN_UNROLL_ALL _Pragma("GCC unroll 16")
#  endif
#else
#  define TAVRIN_ALWAYS_INLINE inline
#  define TAVRIN_UNROLL_ALL
#endif

#endif  // TAVRIN_MATH_LANES_H
