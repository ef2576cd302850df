/*
 * MathLibTestAccess is a friend of MathLib, so its static members reach the analyser's private
 * fields and methods. Mutable state comes back by reference, so a test can plant a state, run one
 * internal step through the forwarding wrappers and read what changed. Of turns a C handle into
 * the MathLib behind it through fromHandle. The peak-search wrappers take plain vectors and copy
 * them into a SampleArray first, so a test can write a signal as a literal.
 */
#ifndef TAVRIN_MATH_TAVRIN_MATH_TESTING_H
#define TAVRIN_MATH_TAVRIN_MATH_TESTING_H

// Test seam of the analyser: reads and sets its internal state and runs its
// internal operations. Header-only, so that a test holding a handle from the
// shared library can read the state too. Not part of the C interface.

#include <algorithm>
#include <vector>

#include "math/common_api.h"
#include "math/tavrin_math.h"

namespace QVMath::Tavrin {

class MathLibTestAccess {
 public:
  // Dereferences fromHandle's result with no null check, so the handle must be live.
  static MathLib& Of(_TavrinMathLib* handle) { return *fromHandle(handle); }

  // A sample buffer holding exactly these values, for the peak searches.
  static SampleArray Copy(const std::vector<double>& values) {
    // The array is built with the vector's size; extend then yields room for that many samples at
    // its end and the copy fills it, so index i in the array holds values[i] and a test's start
    // and end indices mean the same in both.
    SampleArray array(values.size());
    std::copy(values.begin(), values.end(), array.extend(values.size()));
    return array;
  }

  // State, read and written by reference.
  static int& windowPos(MathLib& m) { return m.windowPos; }
  static int& lastSampleIndex(MathLib& m) { return m.lastSampleIndex; }
  // These sizes come back by value: a test can read them but cannot change them.
  static int windowStep(const MathLib& m) { return m.windowStep; }
  static int integrationWindow(const MathLib& m) { return m.integrationWindow; }
  static int trainingWindow(const MathLib& m) { return m.trainingWindow; }
  static int maxBufferSize(const MathLib& m) { return m.maxBufferSize; }
  static int pressureAverage(const MathLib& m) { return m.pressureAverage; }
  static int pressureHistorySize(const MathLib& m) { return m.pressureHistorySize; }
  static int& newRpeakPos(MathLib& m) { return m.newRpeakPos; }
  // The header ties these two together: the last R-peak index is samplesDropped plus the peak's
  // buffer index, so a test that sets one should keep the other consistent.
  static std::int64_t& lastRpeakIndex(MathLib& m) { return m.lastRpeakIndex; }
  static std::int64_t& samplesDropped(MathLib& m) { return m.samplesDropped; }
  static double& lastRpeakPos(MathLib& m) { return m.lastRpeakPos; }
  static double& meanPeakValue(MathLib& m) { return m.meanPeakValue; }
  static double& meanPeakInterval(MathLib& m) { return m.meanPeakInterval; }
  static double& sdPeakValue(MathLib& m) { return m.sdPeakValue; }
  static double& sdPeakInterval(MathLib& m) { return m.sdPeakInterval; }
  static double& meanXIntegrVal(MathLib& m) { return m.meanXIntegrVal; }
  static double& previousRR(MathLib& m) { return m.previousRR; }
  static double& pressureIndex(MathLib& m) { return m.pressureIndex; }
  static bool& inTraining(MathLib& m) { return m.inTraining; }
  static bool& inverted(MathLib& m) { return m.inverted; }
  static bool& rrDetected(MathLib& m) { return m.rrDetected; }
  static bool& signalCorrupted(MathLib& m) { return m.signalCorrupted; }
  static bool& trained(MathLib& m) { return m.trained; }
  // Passes of the processing loop, read-only, so a test can bound what a run of calls costs.
  static std::uint64_t processingPasses(const MathLib& m) { return m.processingPasses; }
  // The filter pointers come back by value: a test can check them or hand them to the filter
  // functions but cannot swap the analyser's own.
  static TFilterListHandle* filterList(const MathLib& m) { return m.filterList; }
  static TFilterHandle* bandPassFilter(const MathLib& m) { return m.bandPassFilter; }
  static TFilterHandle* bandStopFilter(const MathLib& m) { return m.bandStopFilter; }
  static SampleArray& rawData(MathLib& m) { return m.rawData; }
  static SampleArray& filteredData(MathLib& m) { return m.filteredData; }
  static SampleArray& derivData(MathLib& m) { return m.derivData; }
  static SampleArray& integrData(MathLib& m) { return m.integrData; }
  static std::vector<double>& scores(MathLib& m) { return m.scores; }
  static std::vector<double>& rrHistory(MathLib& m) { return m.rrHistory; }
  static std::vector<double>& pressureHistory(MathLib& m) { return m.pressureHistory; }
  static std::vector<int>& histEdges(MathLib& m) { return m.histEdges; }
  static std::vector<int>& histCounts(MathLib& m) { return m.histCounts; }
  // Eighteen bins, matching the std::array in the analyser.
  static std::array<std::vector<double>, 18>& histValues(MathLib& m) { return m.histValues; }
  static std::vector<maxpoints>& refPeaks(MathLib& m) { return m.refPeaks; }
  static std::vector<maxpoints>& rPeaks(MathLib& m) { return m.rPeaks; }

  // Internal operations.
  static void processWindow(MathLib& m) { m.processWindow(); }
  static void filterData(MathLib& m) { m.filterData(); }
  static void differentiateData(MathLib& m) { m.differentiateData(); }
  static void integrateData(MathLib& m) { m.integrateData(); }
  static void updateParameters(MathLib& m) { m.updateParameters(); }
  static void trainingPhase(MathLib& m) { m.trainingPhase(); }
  static int find_max_peak_ind(const MathLib& m, const std::vector<double>& samples, int start,
                               int end, int limit) {
    // Each call searches a fresh copy, so the search can never see or change the analyser's own
    // buffers.
    return m.find_max_peak_ind(Copy(samples), start, end, limit);
  }
  static int find_min_peak_ind(const MathLib& m, const std::vector<double>& samples, int start,
                               int end, int limit) {
    return m.find_min_peak_ind(Copy(samples), start, end, limit);
  }
  static int find_abs_peak_ind(const MathLib& m, const std::vector<double>& samples, int start,
                               int end) {
    return m.find_abs_peak_ind(Copy(samples), start, end);
  }
  static double get_mean_XIntegrVal(const MathLib& m) { return m.get_mean_XIntegrVal(); }
  static void updatePressureIndex(MathLib& m) { m.updatePressureIndex(); }
  static double funcF(const MathLib& m, int l) { return m.funcF(l); }
  // Takes a non-const MathLib because scoreHop is a non-const member.
  static int scoreHop(MathLib& m, int s) { return m.scoreHop(s); }
  // funcG is static, so it needs no analyser.
  static double funcG(double x) { return MathLib::funcG(x); }
  static int find_max_peak(const MathLib& m, const std::vector<double>& samples, int from, int to,
                           int threshold, bool positive) {
    return m.find_max_peak(Copy(samples), from, to, threshold, positive);
  }
  static double get_mean_Rval(const MathLib& m) { return m.get_mean_Rval(); }
  // Const like the member it forwards to, so a test can call it on a const analyser.
  static int uprightCandidate(const MathLib& m, int s, int best) {
    return m.uprightCandidate(s, best);
  }
};

}  // namespace QVMath::Tavrin

#endif  // TAVRIN_MATH_TAVRIN_MATH_TESTING_H
