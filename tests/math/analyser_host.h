#ifndef TAVRIN_TESTS_MATH_ANALYSER_HOST_H
#define TAVRIN_TESTS_MATH_ANALYSER_HOST_H

// Drives an analyser through the C interface as a host does: push a block,
// process, read the results when the new-beat flag is up, acknowledge it.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tavrin_utils.h"

namespace tavrin_test {

struct AnalyserDeleter {
  void operator()(_TavrinMathLib* lib) const { freeTavrinMathLib(lib); }
};
using AnalyserPtr = std::unique_ptr<_TavrinMathLib, AnalyserDeleter>;

inline AnalyserPtr MakeAnalyser(int samplingRate, int dataWindow, int nWinsForPressure,
                                bool setUpFilters = true) {
  AnalyserPtr lib(createTavrinMathLib(samplingRate, dataWindow, nWinsForPressure));
  if (setUpFilters) TavrinMathLibInitFilter(lib.get());
  return lib;
}

struct ReportedBeat {
  double rPeakIndex;
  double rrMs;
  double heartRate;
};

inline std::vector<ReportedBeat> StreamInto(_TavrinMathLib* lib, const std::vector<double>& volts,
                                            size_t block) {
  std::vector<ReportedBeat> beats;
  for (size_t at = 0; at < volts.size(); at += block) {
    const size_t n = std::min(block, volts.size() - at);
    TavrinMathLibPushData(lib, volts.data() + at, n);
    TavrinMathLibProcessDataArr(lib);
    if (TavrinMathLibRRdetected(lib)) {
      beats.push_back({TavrinMathGetLastRpeakIndex(lib), TavrinMathLibGetRR(lib),
                       TavrinMathLibGetHR(lib)});
      TavrinMathLibSetRRchecked(lib);
    }
  }
  return beats;
}

// Names table-driven cases after their `name` field.
struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
    return param.param.name;
  }
};

}  // namespace tavrin_test

#endif  // TAVRIN_TESTS_MATH_ANALYSER_HOST_H
