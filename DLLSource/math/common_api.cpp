/*
 * Exposes the analyser as C functions over an opaque handle: createTavrinMathLib allocates a
 * MathLib, freeTavrinMathLib deletes it, and every other function casts the handle back and calls
 * one member inside guarded. A null handle or any thrown exception yields a neutral result: 0.0
 * from the numeric getters, false from TavrinMathLibRRdetected and true from
 * TavrinMathLibInitialSignalCorrupted. The handle must not be used after it is freed.
 */
#include "math/common_api.h"

#include <new>

#include "math/tavrin_math.h"

using QVMath::Tavrin::MathLib;

namespace {

// The boundary of every analyser C function: a null handle gives the neutral
// result, and no exception reaches the C caller (a failed allocation leaves
// the analyser usable and the call without effect or result).
template <class R, class Body>
R guarded(_TavrinMathLib* handle, R neutral, Body&& body) noexcept {
  // Checked before fromHandle, so a null handle never reaches the cast or the body.
  if (handle == nullptr) return neutral;
  try {
    return body(*QVMath::Tavrin::fromHandle(handle));
  } catch (...) {
    return neutral;
  }
}

template <class Body>
void guarded(_TavrinMathLib* handle, Body&& body) noexcept {
  if (handle == nullptr) return;
  try {
    body(*QVMath::Tavrin::fromHandle(handle));
  } catch (...) {
  }
}

}  // namespace

extern "C" {

// Any exception from the constructor, bad_alloc included, becomes a nullptr handle, so callers
// need only test the result for null.
_TavrinMathLib* createTavrinMathLib(int samplingRate, int dataWindow, int nWinsForPressure) {
  try {
    return QVMath::Tavrin::toHandle(new MathLib(samplingRate, dataWindow, nWinsForPressure));
  } catch (...) {
    return nullptr;
  }
}

// Not guarded: delete on nullptr does nothing.
void freeTavrinMathLib(_TavrinMathLib* lib) { delete QVMath::Tavrin::fromHandle(lib); }

void TavrinMathLibInitFilter(_TavrinMathLib* lib) {
  guarded(lib, [](MathLib& m) { m.initFilter(); });
}

void TavrinMathLibPushData(_TavrinMathLib* lib, const double* samples, size_t count) {
  // Returns before guarded, so an empty or null block leaves the analyser untouched even with a
  // valid handle.
  if (count == 0 || samples == nullptr) return;
  guarded(lib, [&](MathLib& m) { m.pushData(samples, count); });
}

void TavrinMathLibProcessDataArr(_TavrinMathLib* lib) {
  guarded(lib, [](MathLib& m) { m.processDataArr(); });
}

double TavrinMathLibGetPressureIndex(_TavrinMathLib* lib) {
  return guarded(lib, 0.0, [](MathLib& m) { return m.getPressureIndex(); });
}

double TavrinMathLibGetRR(_TavrinMathLib* lib) {
  return guarded(lib, 0.0, [](MathLib& m) { return m.getRR_interval(); });
}

double TavrinMathGetLastRpeakIndex(_TavrinMathLib* lib) {
  return guarded(lib, 0.0, [](MathLib& m) { return m.get_last_Rpeak_ind(); });
}

double TavrinMathLibGetHR(_TavrinMathLib* lib) {
  return guarded(lib, 0.0, [](MathLib& m) { return m.getHR(); });
}

double TavrinMathLibGetModa(_TavrinMathLib* lib) {
  return guarded(lib, 0.0, [](MathLib& m) { return m.getModa(); });
}

double TavrinMathLibGetAmplModa(_TavrinMathLib* lib) {
  return guarded(lib, 0.0, [](MathLib& m) { return m.getAmplModa(); });
}

double TavrinMathLibGetVariationDist(_TavrinMathLib* lib) {
  return guarded(lib, 0.0, [](MathLib& m) { return m.getVariationDist(); });
}

bool TavrinMathLibInitialSignalCorrupted(_TavrinMathLib* lib) {
  // Its neutral value is true, so a null handle reads as a corrupted signal rather than a healthy
  // one.
  return guarded(lib, true, [](MathLib& m) { return m.initial_signal_corrupted(); });
}

void TavrinMathLibResetDataProcess(_TavrinMathLib* lib) {
  guarded(lib, [](MathLib& m) { m.resetDataProcess(); });
}

void TavrinMathLibSetRRchecked(_TavrinMathLib* lib) {
  guarded(lib, [](MathLib& m) { m.set_RR_checked(); });
}

void TavrinMathLibSetPressureAverage(_TavrinMathLib* lib, int n) {
  // Zero and negative counts return here and never reach set_pressure_average.
  if (n <= 0) return;
  guarded(lib, [n](MathLib& m) { m.set_pressure_average(n); });
}

bool TavrinMathLibRRdetected(_TavrinMathLib* lib) {
  return guarded(lib, false, [](MathLib& m) { return m.RR_detected(); });
}

void TavrinMathLibClearData(_TavrinMathLib* lib) {
  guarded(lib, [](MathLib& m) { m.clearData(); });
}

}  // extern "C"
