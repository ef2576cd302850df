#ifndef TAVRIN_MATH_TAVRIN_MATH_H
#define TAVRIN_MATH_TAVRIN_MATH_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <vector>

#include "math/sample_array.h"
#include "tavrin_utils.h"

namespace QVMath::Tavrin {

// A peak: its buffer index and the value there (an integrated value for a
// reference peak, a raw sample in microvolts for an R peak).
struct maxpoints {
  int index;
  double value;
};

// The streaming ECG rhythm analyser. Samples arrive in volts, are kept in
// microvolts and are processed one hop (a tenth of a second) at a time:
// band-pass and band-stop filtering, squared five-point derivative, moving
// integration, six seconds of training, then a score-based beat picker with
// missed-beat insertion, the RR series and its histogram. Each step sees the
// newest 15000 samples up to its position, whatever blocks brought them, so
// the results depend only on the samples.
//
// Only pushData and clearData take the lock; one analyser is driven from one
// thread at a time, each push followed by its processing call.
class MathLib {
 public:
  MathLib(int samplingRate, int dataWindow, int nWinsForPressure);
  ~MathLib();
  MathLib(const MathLib&) = delete;
  MathLib& operator=(const MathLib&) = delete;

  // Intake and processing loop.
  // count samples in volts, from samples[0] on.
  void pushData(const double* samples, std::size_t count);
  void processDataArr();

  // Filter chain and restart.
  void initFilter();
  void resetDataProcess();

  // Results and flags.
  bool RR_detected() const { return rrDetected; }
  void set_RR_checked() { rrDetected = false; }
  bool initial_signal_corrupted() const { return signalCorrupted; }
  double get_last_Rpeak_ind() const { return static_cast<double>(lastRpeakIndex); }
  double getPressureIndex() const { return pressureIndex; }
  double getHR() const { return heartRate; }
  double getModa() const { return moda; }
  double getAmplModa() const { return amplModa; }
  double getVariationDist() const { return variationDist; }
  double getRR_interval() const { return rrInterval; }
  void set_pressure_average(int n) { pressureAverage = n; }

  void clearData();

 private:
  friend class MathLibTestAccess;

  void processWindow();
  void detectionStep();
  int uprightCandidate(int s, int best) const;
  bool dropBeforeStep();
  void shiftOut(std::int64_t d, std::int64_t moveBack);
  void restartDetection(std::size_t keepFrom);
  void restartAfterStep();
  void startOver();
  void restartPosition();
  bool hasSupportedRate() const;
  void releaseFilters();

  void filterData();
  void differentiateData();
  void integrateData();
  void appendFiltered(int from, int to);
  void appendDerivatives(int from, int to);
  void appendIntegrated(int from, int to);

  void updateParameters();

  void trainingPhase();
  int find_max_peak_ind(const SampleArray& samples, int start, int end, int limit) const;
  int find_min_peak_ind(const SampleArray& samples, int start, int end, int limit) const;
  int find_abs_peak_ind(const SampleArray& samples, int start, int end) const;
  double get_mean_XIntegrVal() const;

  void updatePressureIndex();

  double funcF(int l) const;
  static double funcG(double x);
  int scoreHop(int s);
  int find_max_peak(const SampleArray& samples, int from, int to, int threshold,
                    bool positive) const;
  double get_mean_Rval() const;

  int dataWindow;
  int samplingRate;
  int maxBufferSize;
  int windowStep;
  int windowPos;
  int lastSampleIndex;
  int integrationWindow;
  int trainingWindow;
  int nWinsForPressure;
  int newRpeakPos;
  int pressureHistorySize;
  int pressureAverage;
  // Exact sample index of the last R peak, counted from the first sample of
  // the buffer when training ran; 64-bit so that days of streaming fit.
  std::int64_t lastRpeakIndex;
  TFilterListHandle* filterList;
  TFilterHandle* bandPassFilter;
  TFilterHandle* bandStopFilter;
  double lastRpeakPos;
  double positionWeight;
  double amplitudeWeight;
  double moda;
  double amplModa;
  double variationDist;
  double pressureIndex;
  double meanPeakValue;
  double meanPeakInterval;
  double sdPeakValue;
  double sdPeakInterval;
  double heartRate;
  double rrInterval;
  double previousRR;
  double rrJumpTolerance;
  double meanXIntegrVal;
  bool inTraining;
  bool signalCorrupted;
  bool inverted;
  bool rrDetected;
  SampleArray rawData;
  std::vector<double> rrHistory;
  std::vector<int> histEdges;
  std::vector<int> histCounts;
  std::vector<double> pressureHistory;
  std::array<std::vector<double>, 18> histValues;
  std::vector<maxpoints> refPeaks;
  std::vector<maxpoints> rPeaks;
  std::vector<double> workValues;
  std::vector<double> scores;
  SampleArray filteredData;
  SampleArray derivData;
  SampleArray integrData;
  std::shared_mutex dataMutex;
  // Samples dropped from the front of the buffer since detection started
  // (creation or the last restart); the last R-peak index is this count plus
  // the R peak's buffer index, so it counts samples of the host's stream even
  // when a trim came before training.
  std::int64_t samplesDropped;
  // Training has run since creation or the last restart: every later step
  // judges its outcome and detects beats, wherever trims moved the position.
  bool trained;
  // Passes of the processing loop since creation: what the calls cost, which
  // tests bound.
  std::uint64_t processingPasses;
};

// The current local date and time as "%Y-%m-%d-%X". The library itself never
// calls it; it stays as part of the analyser module's interface.
std::string currentDateTime();

}  // namespace QVMath::Tavrin

#endif  // TAVRIN_MATH_TAVRIN_MATH_H
