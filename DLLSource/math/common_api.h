#ifndef TAVRIN_MATH_COMMON_API_H
#define TAVRIN_MATH_COMMON_API_H

// The analyser family of the C interface is declared in the public header;
// every function turns the opaque handle back into the analyser object.
#include "tavrin_utils.h"

namespace QVMath::Tavrin {
class MathLib;

inline MathLib* fromHandle(_TavrinMathLib* handle) { return reinterpret_cast<MathLib*>(handle); }
inline _TavrinMathLib* toHandle(MathLib* lib) { return reinterpret_cast<_TavrinMathLib*>(lib); }
}  // namespace QVMath::Tavrin

#endif  // TAVRIN_MATH_COMMON_API_H
