#ifndef TAVRIN_TESTS_SUPPORT_ANALYSER_HOST_H
#define TAVRIN_TESTS_SUPPORT_ANALYSER_HOST_H

// Drives an analyser through the C interface as a host does: push a block,
// process, read every result when the new-beat flag is up, lower the flag.
// Used by the tests and the benchmarks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/handles.h"
#include "tavrin_utils.h"

namespace tavrin_test {

inline AnalyserPtr MakeAnalyser(int samplingRate, int dataWindow, int nWinsForPressure,
                                bool setUpFilters = true) {
  AnalyserPtr lib(createTavrinMathLib(samplingRate, dataWindow, nWinsForPressure));
  if (setUpFilters) TavrinMathLibInitFilter(lib.get());
  return lib;
}

// What the getters show after a processing call.
struct Results {
  double rPeakIndex = 0.0;
  double rrMs = 0.0;
  double heartRateBpm = 0.0;
  double modeS = 0.0;
  double modeAmplitudePercent = 0.0;
  double variationRangeS = 0.0;
  double stressIndex = 0.0;
};

inline Results ReadResults(_TavrinMathLib* lib) {
  Results r;
  r.rPeakIndex = TavrinMathGetLastRpeakIndex(lib);
  r.rrMs = TavrinMathLibGetRR(lib);
  r.heartRateBpm = TavrinMathLibGetHR(lib);
  r.modeS = TavrinMathLibGetModa(lib);
  r.modeAmplitudePercent = TavrinMathLibGetAmplModa(lib);
  r.variationRangeS = TavrinMathLibGetVariationDist(lib);
  r.stressIndex = TavrinMathLibGetPressureIndex(lib);
  return r;
}

// Everything a host can read: the seven results and both flags.
struct Reading {
  Results results;
  bool newBeat = false;
  bool corrupted = false;
};

// Reads without lowering the new-beat flag.
inline Reading ReadAll(_TavrinMathLib* lib) {
  return {ReadResults(lib), TavrinMathLibRRdetected(lib), TavrinMathLibInitialSignalCorrupted(lib)};
}

// The results in the order Describe lists them.
inline constexpr double Results::*kResultFields[] = {
    &Results::rPeakIndex,           &Results::rrMs,
    &Results::heartRateBpm,         &Results::modeS,
    &Results::modeAmplitudePercent, &Results::variationRangeS,
    &Results::stressIndex};

// Bit for bit: the same doubles (NaN included) and the same flags.
inline bool SameBits(const Reading& a, const Reading& b) {
  for (const auto field : kResultFields) {
    if (std::memcmp(&(a.results.*field), &(b.results.*field), sizeof(double)) != 0) return false;
  }
  return a.newBeat == b.newBeat && a.corrupted == b.corrupted;
}

// "index rr hr mode amplitude range stress | beat corrupted", each double
// with its exact bits.
inline std::string Describe(const Reading& r) {
  std::string text;
  char value[64];
  for (const auto field : kResultFields) {
    std::snprintf(value, sizeof value, "%.17g (%a) ", r.results.*field, r.results.*field);
    text += value;
  }
  return text + "| beat " + std::to_string(r.newBeat) + ", corrupted " +
         std::to_string(r.corrupted);
}

// Pushes volts[0..count-1] one sample per push, processing after each: the
// host that every other way of splitting the same samples must equal. The
// new-beat flag stays up until the caller lowers it.
inline void PushOneByOne(_TavrinMathLib* lib, const double* volts, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    TavrinMathLibPushData(lib, volts + i, 1);
    TavrinMathLibProcessDataArr(lib);
  }
}

// A processing call that raised the new-beat flag, as the host saw it:
// the samples it had pushed so far, the results and the corrupted-start flag.
struct Beat {
  std::int64_t pushed = 0;
  Results results;
  bool corrupted = false;
};

struct HostRun {
  std::vector<Beat> beats;
  bool corrupted = false;  // the flag after the last call
};

// Called after every processing call with the analyser and the samples
// pushed so far, before the host reads and lowers the flag.
using AfterProcess = std::function<void(_TavrinMathLib*, std::int64_t pushed)>;

// Pushes volts[0..count-1] in blocks of blockSamples (the last one may be
// shorter), processing after each push. The list of beats is allocated
// before the first push and never grows, so that the host allocates nothing
// between the library's calls.
inline HostRun RunHost(_TavrinMathLib* lib, const double* volts, std::size_t count,
                       std::size_t blockSamples, const AfterProcess& afterProcess = nullptr) {
  HostRun run;
  run.beats.reserve(count / blockSamples + 1);
  for (std::size_t at = 0; at < count; at += blockSamples) {
    const std::size_t n = std::min(blockSamples, count - at);
    TavrinMathLibPushData(lib, volts + at, n);
    TavrinMathLibProcessDataArr(lib);
    const auto pushed = static_cast<std::int64_t>(at + n);
    if (afterProcess) afterProcess(lib, pushed);
    if (TavrinMathLibRRdetected(lib)) {
      run.beats.push_back({pushed, ReadResults(lib), TavrinMathLibInitialSignalCorrupted(lib)});
      TavrinMathLibSetRRchecked(lib);
    }
  }
  run.corrupted = TavrinMathLibInitialSignalCorrupted(lib);
  return run;
}

inline HostRun RunHost(_TavrinMathLib* lib, const std::vector<double>& volts,
                       std::size_t blockSamples, const AfterProcess& afterProcess = nullptr) {
  return RunHost(lib, volts.data(), volts.size(), blockSamples, afterProcess);
}

}  // namespace tavrin_test

#endif  // TAVRIN_TESTS_SUPPORT_ANALYSER_HOST_H
