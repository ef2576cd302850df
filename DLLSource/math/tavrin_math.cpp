#include "math/tavrin_math.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <mutex>

#include "math/built_in_texts.h"
#include "math/hop_kernels.h"
#include "math/local_time.h"

// The build turns floating-point contraction off (-ffp-contract=off): every
// product and sum of the rules below is rounded on its own. Fused
// multiply-adds run only where the hop kernels call them on purpose, and
// give the same values as the rounded form (hop_kernels.h).

namespace QVMath::Tavrin {

namespace {

constexpr double kVoltsToMicrovolts = 1000000.0;
// A step sees at most this many samples up to its position.
constexpr int kMaxBufferSamples = 15000;
// Room for those and as many again pushed and not yet processed. The derived
// signals never hold more than kMaxBufferSamples values, so behind them there
// is room for trims to only move the start: their values move back to the
// front once for every kMaxBufferSamples appended.
constexpr std::size_t kBufferCapacity = 2 * kMaxBufferSamples;
constexpr int kHistogramBins = 18;
constexpr int kFirstEdgeMs = 400;
constexpr int kBinWidthMs = 50;
// Sample limits in microvolts: a raw sample beyond them is taken for an
// artefact, not for an R wave.
// A reference candidate's raw peak lies strictly between these.
constexpr double kCandidatePeakMinUv = 20.0;
constexpr double kCandidatePeakMaxUv = 2500.0;
// The training's searches for the largest sample find only magnitudes below this.
constexpr double kLargestPeakMaxUv = 2000.0;
// The training's maximum and minimum searches take samples below +2200 and
// above -2200 respectively, starting from -5000 and +5000.
constexpr int kTrainingPeakLimitUv = 2200;
constexpr double kTrainingSearchStartUv = 5000.0;
// The detection step's R-peak search takes samples strictly inside ±2500.
constexpr double kRPeakLimitUv = 2500.0;
// Only the newest R peaks are ever read (at most refPeaks.size() - 2 of them,
// and refPeaks never holds more than 11); keep a few more than that.
constexpr std::size_t kMaxKeptRPeaks = 64;
// Buffer indices never fall below this, so that the int arithmetic on them
// cannot overflow however long the stream runs.
constexpr int kIndexFloor = INT_MIN / 2;

int saturatedInt(std::int64_t value) {
  if (value < INT_MIN) return INT_MIN;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

// Truncates toward zero; false for NaN and values outside the int range.
bool truncateToInt(double value, int* result) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
  *result = static_cast<int>(value);
  return true;
}

bool allFinite(const SampleArray& values, int from, int to) {
  for (int i = from; i < to; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

// The buffer position of the m-th missed beat after the reference peak at L,
// M samples apart, rounded down to a whole sample. A trim may have left L,
// and so the position, below 0; rounding down (not toward zero) keeps the
// same sample of the stream wherever the buffer starts.
double insertedPosition(double M, int m, int L) {
  return std::floor(M * static_cast<double>(m) + static_cast<double>(L));
}

// position, or, when it lies below floor, the lowest position at or above
// floor that lies whole hops from it: a waiting position stays on its grid of
// hops, so that it still meets the training window.
int raisedOntoGrid(std::int64_t position, std::int64_t floor, int windowStep) {
  if (position < floor) {
    position = windowStep > 0
                   ? position + (floor - position + windowStep - 1) / windowStep * windowStep
                   : floor;
  }
  return saturatedInt(position);
}

// The processing position of a new analyser, and after every restart: one hop
// before the data window, or the first position after it that fits an int.
int firstPosition(int dataWindow, int windowStep) {
  return raisedOntoGrid(std::int64_t{dataWindow} - windowStep, INT_MIN, windowStep);
}

}  // namespace

// ---- State, intake and processing loop ---------------------------------------

MathLib::MathLib(int samplingRate_, int dataWindow_, int nWinsForPressure_)
    : dataWindow(dataWindow_),
      samplingRate(samplingRate_),
      maxBufferSize(kMaxBufferSamples),
      windowStep(samplingRate_ / 10),
      windowPos(firstPosition(dataWindow_, samplingRate_ / 10)),
      lastSampleIndex(0),
      integrationWindow(samplingRate_ / 9),
      trainingWindow(saturatedInt(std::int64_t{6} * samplingRate_)),
      nWinsForPressure(nWinsForPressure_),
      newRpeakPos(0),
      pressureHistorySize(10),
      pressureAverage(6),
      lastRpeakIndex(0),
      filterList(nullptr),
      bandPassFilter(nullptr),
      bandStopFilter(nullptr),
      lastRpeakPos(0.0),
      positionWeight(10.0),
      amplitudeWeight(15.0),
      moda(0.0),
      amplModa(0.0),
      variationDist(0.0),
      pressureIndex(0.0),
      meanPeakValue(0.0),
      meanPeakInterval(0.0),
      sdPeakValue(0.0),
      sdPeakInterval(0.0),
      heartRate(0.0),
      rrInterval(0.0),
      previousRR(0.0),
      rrJumpTolerance(0.1),
      meanXIntegrVal(0.0),
      inTraining(false),
      signalCorrupted(false),
      inverted(false),
      rrDetected(false),
      rawData(kBufferCapacity),
      filteredData(kBufferCapacity),
      derivData(kBufferCapacity),
      integrData(kBufferCapacity),
      samplesDropped(0),
      trained(false),
      processingPasses(0) {
  for (int i = 0; i <= kHistogramBins; ++i) histEdges.push_back(kFirstEdgeMs + kBinWidthMs * i);
  if (hasSupportedRate()) scores.reserve(static_cast<std::size_t>(windowStep));
}

MathLib::~MathLib() {
  try {
    clearData();
  } catch (...) {
  }
}

bool MathLib::hasSupportedRate() const { return builtInTextsFor(samplingRate) != nullptr; }

void MathLib::pushData(const double* samples, std::size_t count) {
  if (count == 0) return;
  std::unique_lock<std::shared_mutex> lock(dataMutex);
  // The buffer keeps every pushed sample until the steps that read it have
  // run: processing, not the push, drops the oldest (see dropBeforeStep), so
  // that where a host splits its samples changes nothing. Only a host that
  // pushes more than the buffer has room for without processing makes the
  // push drop samples.
  const std::size_t room = rawData.capacity();
  // Leading pushed samples that do not fit even in an empty buffer.
  const std::size_t skipped = count > room ? count - room : 0;
  if (count > room || rawData.size() > room - count) {
    const std::size_t dropped =
        count > room ? rawData.size() + skipped : rawData.size() - (room - count);
    if (trained) {
      // The steps to come would no longer see what a host pushing one sample
      // at a time gives them: detection starts over on the newest samples.
      restartDetection(rawData.size());
    } else {
      // Before training the position only waits for the training window.
      // While it waits, it moves back by whole hops (the dropped samples
      // rounded up), so that it still meets the training window as it would
      // have: moved back by part of a hop it would step past it and restart
      // detection.
      const std::int64_t d = static_cast<std::int64_t>(dropped);
      std::int64_t moveBack = d;
      if (windowStep > 0 && windowPos <= trainingWindow) {
        moveBack = (d + windowStep - 1) / windowStep * windowStep;
      }
      shiftOut(d, moveBack);
    }
  }
  double* tail = rawData.extend(count - skipped);
  for (std::size_t i = skipped; i < count; ++i) tail[i - skipped] = kVoltsToMicrovolts * samples[i];
  lastSampleIndex = static_cast<int>(rawData.size()) - 1;
}

// Moves the start of the stream d samples on: the oldest d samples leave the
// buffer (as many as it holds) and the aligned signals (when they hold more
// than d values), every buffer position moves back by d, the processing
// position by moveBack, and lastSampleIndex stays the newest sample's.
void MathLib::shiftOut(std::int64_t d, std::int64_t moveBack) {
  const int di = saturatedInt(d);
  windowPos = raisedOntoGrid(std::int64_t{windowPos} - moveBack, kIndexFloor, windowStep);
  lastRpeakPos = lastRpeakPos - static_cast<double>(di);
  for (maxpoints& peak : refPeaks) peak.index = peak.index - di;
  const std::size_t dropped = static_cast<std::size_t>(d);
  rawData.dropFront(std::min(dropped, rawData.size()));
  lastSampleIndex = static_cast<int>(rawData.size()) - 1;
  for (SampleArray* signal : {&filteredData, &derivData, &integrData}) {
    if (signal->size() > dropped) signal->dropFront(dropped);
  }
  samplesDropped += d;
}

// A host that pushes one sample at a time, each processed, holds at most
// maxBufferSize samples: each push beyond that drops the oldest, and the step
// at position P runs once sample P has arrived. So at that step the buffer
// ends with sample P and starts maxBufferSize - 1 samples before it, or at
// the first sample. Every step gets exactly that buffer, whatever blocks
// brought the samples, and so computes on the same indices: the results do
// not depend on how the host splits its pushes. Returns false when detection
// had to start over instead.
bool MathLib::dropBeforeStep() {
  const std::int64_t excess = std::int64_t{windowPos} - (maxBufferSize - 1);
  if (excess <= 0) return true;
  if (!refPeaks.empty() && std::int64_t{refPeaks.front().index} - excess < kIndexFloor) {
    // The one-sample host restarts on the push whose drop takes the oldest
    // reference peak below the floor: its k-th drop, made by the sample at
    // index maxBufferSize - 1 + k. The samples after that one start anew.
    const std::int64_t k = std::int64_t{refPeaks.front().index} - kIndexFloor + 1;
    restartDetection(static_cast<std::size_t>(maxBufferSize + k));
    return false;
  }
  shiftOut(excess, excess);
  return true;
}

void MathLib::processDataArr() {
  // Other rates have no built-in filters (and below 10 Hz no hop at all):
  // such an analyser stays inert. Without a filter list there is nothing to
  // filter with either.
  if (!hasSupportedRate()) return;
  // 64-bit differences: the position may lie anywhere in the int range.
  while (filterList != nullptr && std::int64_t{lastSampleIndex} - windowPos >= windowStep) {
    ++processingPasses;
    if (!trained && std::int64_t{windowPos} + windowStep < trainingWindow) {
      // Steps before the training window do nothing: pass over all of them
      // that the buffer holds at once, so that a call costs what its samples
      // cost, however far below the training window the position starts.
      const std::int64_t available = (std::int64_t{lastSampleIndex} - windowPos) / windowStep;
      const std::int64_t idle = (std::int64_t{trainingWindow} - 1 - windowPos) / windowStep;
      windowPos = static_cast<int>(windowPos + std::min(available, idle) * windowStep);
      continue;
    }
    windowPos = windowPos + windowStep;
    if (!dropBeforeStep()) continue;
    try {
      processWindow();
    } catch (...) {
      // A step that ran out of memory half way leaves the signals unaligned:
      // start detection over before reporting the failure.
      restartAfterStep();
      throw;
    }
  }
}

// Training runs once per start of detection, at the step whose position is
// the training window; every later step judges its outcome and detects,
// wherever trims of the buffer have moved the position since.
void MathLib::processWindow() {
  if (!trained) {
    if (windowPos == trainingWindow) {
      filterData();
      differentiateData();
      integrateData();
      // A non-finite sample, or one so large that the signals overflow, would
      // poison the filter state for good.
      if (!allFinite(integrData, integrationWindow, trainingWindow)) {
        restartAfterStep();
        return;
      }
      trainingPhase();
      trained = true;
    } else if (windowPos > trainingWindow) {
      restartAfterStep();  // the position passed the training window
    }
  } else if (refPeaks.size() <= 4) {
    restartAfterStep();
  } else {
    detectionStep();
  }
}

// Detection starts over on the samples from buffer index keepFrom on, as on
// samples pushed after a reset, and the flag tells the host.
void MathLib::restartDetection(std::size_t keepFrom) {
  rawData.dropFront(std::min(keepFrom, rawData.size()));
  startOver();
  signalCorrupted = true;
}

// A restart in the step at the processing position. The host that pushes one
// sample at a time restarts as sample windowPos arrives, and loses it with
// the buffer; the samples after it are the first of the new start.
void MathLib::restartAfterStep() {
  restartDetection(
      static_cast<std::size_t>(std::max(std::int64_t{windowPos} + 1, std::int64_t{0})));
}

void MathLib::clearData() {
  std::unique_lock<std::shared_mutex> lock(dataMutex);
  releaseFilters();
  for (std::vector<double>& values : histValues) values.clear();
  rawData.clear();
  rrHistory.clear();
  refPeaks.clear();
  rPeaks.clear();
  histEdges.clear();
  // Nothing may read the cleared samples: should the host go on regardless,
  // processing starts over, as after a restart, on the samples it pushes
  // from now on. Results and flags keep their values.
  filteredData.clear();
  derivData.clear();
  integrData.clear();
  restartPosition();
}

std::string currentDateTime() {
  const std::tm local = localTime(std::time(nullptr));
  char text[80];
  std::strftime(text, sizeof(text), "%Y-%m-%d-%X", &local);
  return text;
}

// ---- Filter chain and restart ---------------------------------------------------

void MathLib::releaseFilters() {
  bool error = false;
  delete_TFilter(bandPassFilter, &error);
  delete_TFilter(bandStopFilter, &error);
  delete_TFilterList(filterList, &error);
  bandPassFilter = nullptr;
  bandStopFilter = nullptr;
  filterList = nullptr;
}

void MathLib::initFilter() {
  releaseFilters();
  const BuiltInTexts* texts = builtInTextsFor(samplingRate);
  if (texts == nullptr) return;  // an inert analyser

  bool error = false;
  filterList = create_TFilterList(&error);
  // The filters copy their text and never write to it.
  bandPassFilter = create_custom_TFilter(const_cast<char*>(texts->bandPass), &error);
  bandStopFilter = create_custom_TFilter(const_cast<char*>(texts->bandStop), &error);
  bool complete = filterList != nullptr && bandPassFilter != nullptr && bandStopFilter != nullptr;
  if (complete) {
    TFilterList_AddFilter(filterList, bandPassFilter, &error);
    complete = !error;
  }
  if (complete) {
    TFilterList_AddFilter(filterList, bandStopFilter, &error);
    complete = !error;
  }
  // Only a complete chain may filter; without one, processing runs no step
  // and the flag tells the host, whose next reset or set-up tries again.
  if (!complete) {
    releaseFilters();
    signalCorrupted = true;
  }
}

void MathLib::resetDataProcess() {
  rawData.clear();
  startOver();
}

// Training starts again, with fresh filters, on the samples the buffer holds.
void MathLib::startOver() {
  signalCorrupted = false;
  filteredData.clear();
  derivData.clear();
  integrData.clear();
  refPeaks.clear();
  rPeaks.clear();
  rrHistory.clear();
  trainingWindow = saturatedInt(std::int64_t{6} * samplingRate);
  restartPosition();
  lastRpeakIndex = 0;
  rrDetected = false;
  lastRpeakPos = 0.0;
  initFilter();
}

// The position of a new analyser, on the samples the buffer holds (0 for the
// newest when it holds none).
void MathLib::restartPosition() {
  windowPos = firstPosition(dataWindow, windowStep);
  lastSampleIndex = rawData.empty() ? 0 : static_cast<int>(rawData.size()) - 1;
  samplesDropped = 0;
  trained = false;
}

// ---- Front end ----------------------------------------------------------------

void MathLib::filterData() {
  filteredData.clear();
  appendFiltered(0, trainingWindow);
}

// Passes rawData[from..to) through the filter list, in increasing order, onto
// the end of filteredData. One array call gives the values of one
// TFilterList_Filter call per sample, the list's state carrying over.
void MathLib::appendFiltered(int from, int to) {
  const std::size_t n = static_cast<std::size_t>(to - from);
  double* out = filteredData.extend(n);
  std::copy(rawData.begin() + from, rawData.begin() + to, out);
  bool error = false;
  TFilterList_Filter_array(filterList, out, to - from, &error);
  // A failed call gives 0.0 for each sample, as a failed call per sample does.
  if (error) std::fill(out, out + n, 0.0);
}

// derivData[n] = ((2 f[n] + f[n-1] - f[n-3] - 2 f[n-4]) / 8)^2 of the
// filtered values f, for n from from to to - 1.
void MathLib::appendDerivatives(int from, int to) {
  double* out = derivData.extend(static_cast<std::size_t>(to - from));
  squaredSlopes(processorVariant().width, filteredData.begin(), from, to, out);
}

void MathLib::differentiateData() {
  derivData.assign(4, 0.0);
  appendDerivatives(4, trainingWindow);
}

// integrData[n] = the mean of the integrationWindow derivatives up to n,
// summed afresh, newest first, for n from from to to - 1.
void MathLib::appendIntegrated(int from, int to) {
  double* out = integrData.extend(static_cast<std::size_t>(to - from));
  movingMeans(processorVariant().width, derivData.begin(), from, to, integrationWindow, out);
}

void MathLib::integrateData() {
  integrData.assign(static_cast<std::size_t>(integrationWindow), 0.0);
  appendIntegrated(integrationWindow, trainingWindow);
}

// ---- Reference-peak statistics -------------------------------------------------

void MathLib::updateParameters() {
  const int mergeDistance = samplingRate / 4;
  bool merged = false;
  // The survivor of a merged pair is not compared again in this pass.
  for (int i = 0; i < static_cast<int>(refPeaks.size()) - 1; ++i) {
    const int d = refPeaks[i + 1].index - refPeaks[i].index;
    if (d < mergeDistance) {
      if (refPeaks[i].value > refPeaks[i + 1].value) {
        refPeaks.erase(refPeaks.begin() + i + 1);
      } else {
        refPeaks.erase(refPeaks.begin() + i);
      }
      if (!inTraining && !rPeaks.empty()) rPeaks.pop_back();
      merged = true;
    }
  }
  if (!merged && !inTraining && refPeaks.size() > 4) refPeaks.erase(refPeaks.begin());

  const int n = static_cast<int>(refPeaks.size());
  workValues.clear();
  double sum = 0.0;
  for (const maxpoints& peak : refPeaks) {
    workValues.push_back(peak.value);
    sum = sum + peak.value;
  }
  if (n >= 3) {
    meanPeakValue = sum / static_cast<double>(n);
    double squares = 0.0;
    for (double value : workValues) {
      const double t = value - meanPeakValue;
      squares = squares + t * t;
    }
    sdPeakValue = std::sqrt(squares / static_cast<double>(n));

    double distances = 0.0;
    for (int k = 0; k + 1 < n; ++k) {
      distances = distances + static_cast<double>(refPeaks[k + 1].index - refPeaks[k].index);
    }
    meanPeakInterval = distances / static_cast<double>(n - 1);
    double deviations = 0.0;
    for (int k = 0; k + 1 < n; ++k) {
      const double t =
          static_cast<double>(refPeaks[k + 1].index - refPeaks[k].index) - meanPeakInterval;
      deviations = deviations + t * t;
    }
    sdPeakInterval = std::sqrt(deviations / static_cast<double>(n - 1));
  } else {
    meanPeakValue = 0.0;
    meanPeakInterval = 0.0;
    sdPeakValue = 0.0;
    sdPeakInterval = 0.0;
  }

  if (meanPeakInterval > 0) {
    heartRate = 60.0 * (static_cast<double>(samplingRate) / meanPeakInterval);
  } else {
    heartRate = 0.0;
  }
}

// ---- Training ------------------------------------------------------------------

int MathLib::find_max_peak_ind(const SampleArray& samples, int start, int end, int limit) const {
  if (end > windowPos) end = windowPos;
  if (end > static_cast<int>(samples.size())) end = static_cast<int>(samples.size());
  if (start <= 0) return 0;
  const double upper = static_cast<double>(limit);
  double best = -kTrainingSearchStartUv;
  int result = 0;
  for (int i = start; i < end; ++i) {
    const double x = samples[i];
    if (x > best && x < upper) {
      best = x;
      result = i;
    }
  }
  return result;
}

int MathLib::find_min_peak_ind(const SampleArray& samples, int start, int end, int limit) const {
  if (end > windowPos) end = windowPos;
  if (end > static_cast<int>(samples.size())) end = static_cast<int>(samples.size());
  if (start <= 0) return 0;
  const double lower = -static_cast<double>(limit);
  double best = kTrainingSearchStartUv;
  int result = 0;
  for (int i = start; i < end; ++i) {
    const double x = samples[i];
    if (x < best && x > lower) {
      best = x;
      result = i;
    }
  }
  return result;
}

int MathLib::find_abs_peak_ind(const SampleArray& samples, int start, int end) const {
  if (end > windowPos) end = windowPos;
  if (end > static_cast<int>(samples.size())) end = static_cast<int>(samples.size());
  if (start <= 0) return 0;
  double best = 0.0;
  int result = 0;
  for (int i = start; i < end; ++i) {
    const double magnitude = std::fabs(samples[i]);
    if (magnitude > best && magnitude < kLargestPeakMaxUv) {
      best = magnitude;
      result = i;
    }
  }
  return result;
}

double MathLib::get_mean_XIntegrVal() const {
  double sum = 0.0;
  for (const maxpoints& peak : refPeaks) sum = sum + integrData[peak.index];
  return sum / static_cast<double>(refPeaks.size());
}

void MathLib::trainingPhase() {
  const int tenthSecond = samplingRate / 10;
  const int lastSegment = 2 * trainingWindow / samplingRate - 2;
  // One candidate per half second; the last half second is never scanned.
  for (int k = 0; k <= lastSegment; ++k) {
    const int from = k * samplingRate / 2;
    const int to = (k + 1) * samplingRate / 2;
    int idx = from;
    double v = integrData[from];
    for (int i = from + 1; i < to; ++i) {
      if (integrData[i] > v) {
        v = integrData[i];
        idx = i;
      }
    }
    const int pk = find_abs_peak_ind(rawData, idx - tenthSecond, idx + tenthSecond);
    const double amplitude = std::fabs(rawData[pk]);
    if (kCandidatePeakMinUv < amplitude && amplitude < kCandidatePeakMaxUv) {
      refPeaks.push_back({idx, v});
    }
  }

  inTraining = true;
  if (refPeaks.size() <= 3) return;
  updateParameters();
  if (refPeaks.size() <= 2) return;

  // Weak peaks go, but never below three; the entry that moves into place j is
  // not examined in this pass.
  for (std::size_t j = 0; j < refPeaks.size(); ++j) {
    if (refPeaks[j].value < meanPeakValue / 2.0 && refPeaks.size() > 3) {
      refPeaks.erase(refPeaks.begin() + static_cast<std::ptrdiff_t>(j));
    }
  }

  // Polarity vote over the three newest reference peaks.
  const std::size_t size = refPeaks.size();
  double minimaSum = 0.0;
  double maximaSum = 0.0;
  int minimumFirst = 0;
  for (std::size_t back = 1; back <= 3; ++back) {
    const int p = refPeaks[size - back].index;
    const int from = p - tenthSecond;
    const int to = p + tenthSecond;
    const int maxIndex = find_max_peak_ind(rawData, from, to, kTrainingPeakLimitUv);
    const int minIndex = find_min_peak_ind(rawData, from, to, kTrainingPeakLimitUv);
    minimaSum = minimaSum + rawData[minIndex];
    maximaSum = maximaSum + rawData[maxIndex];
    if (minIndex < maxIndex) ++minimumFirst;
  }
  const double minimaMean = std::fabs(minimaSum) / 3.0;
  const double maximaMean = std::fabs(maximaSum) / 3.0;
  if (minimumFirst > 3 - minimumFirst && minimaMean > maximaMean) inverted = true;

  const int rWindowEnd = samplingRate / 3;
  for (const maxpoints& peak : refPeaks) {
    const int from = peak.index - tenthSecond;
    const int to = peak.index + rWindowEnd;
    const int r = inverted ? find_min_peak_ind(rawData, from, to, kTrainingPeakLimitUv)
                           : find_max_peak_ind(rawData, from, to, kTrainingPeakLimitUv);
    rPeaks.push_back({r, rawData[r]});
  }
  if (!rPeaks.empty()) {
    lastRpeakPos = static_cast<double>(rPeaks.back().index);
    lastRpeakIndex = samplesDropped + rPeaks.back().index;
  }

  while (refPeaks.size() > 8) refPeaks.erase(refPeaks.begin());
  inTraining = false;
  meanXIntegrVal = get_mean_XIntegrVal();
}

// ---- RR histogram and stress index ---------------------------------------------

void MathLib::updatePressureIndex() {
  // The edges are gone once the data were cleared; then there is no histogram.
  if (histEdges.size() != static_cast<std::size_t>(kHistogramBins + 1)) return;

  histCounts.assign(kHistogramBins, 0);
  for (std::vector<double>& values : histValues) values.clear();
  for (double x : rrHistory) {
    // Bin b holds the x with edge b < x < edge b + 1. The edges ascend, so the
    // bins are disjoint and only the bin below the first edge above x (none
    // for NaN) can hold x.
    const auto above = std::upper_bound(histEdges.begin(), histEdges.end(), x,
                                        [](double value, int edge) { return value < edge; });
    const int b = static_cast<int>(above - histEdges.begin()) - 1;
    if (b >= 0 && b < kHistogramBins && x > static_cast<double>(histEdges[b])) {
      ++histCounts[b];
      histValues[b].push_back(x);
    }
  }
  // A bin with a single value counts as empty.
  for (int& count : histCounts) {
    if (count == 1) count = 0;
  }

  int mode = 0;
  for (int b = 1; b < kHistogramBins; ++b) {
    if (histCounts[b] > histCounts[mode]) mode = b;
  }
  // The mode in seconds: the centre of its bin.
  moda = static_cast<double>(kFirstEdgeMs + kBinWidthMs / 2 + kBinWidthMs * mode) / 1000.0;
  amplModa = static_cast<double>(histCounts[mode] * 100) / static_cast<double>(rrHistory.size());

  int hi = 0;
  for (int b = kHistogramBins - 1; b >= 0; --b) {
    if (histCounts[b] > 0) {
      hi = b;
      break;
    }
  }
  int lo = 0;
  for (int b = 0; b < kHistogramBins; ++b) {
    if (histCounts[b] > 0) {
      lo = b;
      break;
    }
  }
  if (!histValues[hi].empty() && !histValues[lo].empty()) {
    double largest = histValues[hi].front();
    for (double x : histValues[hi]) {
      if (x > largest) largest = x;
    }
    double smallest = histValues[lo].front();
    for (double x : histValues[lo]) {
      if (x < smallest) smallest = x;
    }
    variationDist = (largest - smallest) / 1000.0;
  } else {
    variationDist = 0.0;
  }

  if (variationDist > 0 && moda > 0) pressureIndex = amplModa / ((2.0 * variationDist) * moda);
  pressureHistory.push_back(pressureIndex);
  const int kept = static_cast<int>(pressureHistory.size());
  if (pressureAverage >= 1 && kept >= pressureAverage) {
    double sum = 0.0;
    for (int k = 0; k < pressureAverage; ++k) sum = sum + pressureHistory[kept - 1 - k];
    pressureIndex = sum / static_cast<double>(pressureAverage);
  }
  if (kept > pressureHistorySize) pressureHistory.erase(pressureHistory.begin());
}

// ---- Beat detection step -------------------------------------------------------

double MathLib::funcG(double x) { return timingWeight(x); }

// The score of sample l, from the one-value form of the rule (hopScores).
double MathLib::funcF(int l) const {
  const ScoreTerms terms = {lastRpeakPos,  meanPeakInterval, positionWeight, sdPeakInterval,
                            meanPeakValue, sdPeakValue,      amplitudeWeight};
  double score = 0.0;
  hopScores({LaneWidth::kOneValue, Products::kRounded}, terms, l, &integrData[l], &score, 1);
  return score;
}

// scores[k] = funcF(s + k) for the whole hop; returns the best score's k, the
// earliest of equal ones.
int MathLib::scoreHop(int s) {
  const int n = windowStep;
  scores.resize(static_cast<std::size_t>(n));
  double* out = scores.data();
  const ScoreTerms terms = {lastRpeakPos,  meanPeakInterval, positionWeight, sdPeakInterval,
                            meanPeakValue, sdPeakValue,      amplitudeWeight};
  hopScores(processorVariant(), terms, s, integrData.begin() + s, out, n);
  int best = 0;
  double bestScore = out[0];
  for (int j = 1; j < n; ++j) {
    if (bestScore < out[j]) {
      best = j;
      bestScore = out[j];
    }
  }
  return best;
}

int MathLib::find_max_peak(const SampleArray& samples, int from, int to, int threshold,
                           bool positive) const {
  int result = 0;
  if (from < 0) from = 0;
  if (to > windowPos) to = windowPos;
  if (to > static_cast<int>(samples.size())) to = static_cast<int>(samples.size());
  if (from <= 0) return 0;
  const double limit = static_cast<double>(threshold);
  double best = 0.0;
  for (int i = from; i < to; ++i) {
    const double x = samples[i];
    if (positive) {
      if (x > limit && x > best && x < kRPeakLimitUv) {
        best = x;
        result = i;
      }
    } else if (x < limit && x < best && x > -kRPeakLimitUv) {
      best = x;
      result = i;
    }
  }
  return result;
}

double MathLib::get_mean_Rval() const {
  const long k = static_cast<long>(refPeaks.size()) - 2;
  double sum = 0.0;
  if (k >= 0 && static_cast<long>(rPeaks.size()) > k) {
    for (long i = 0; i < k; ++i)
      sum = sum + rPeaks[rPeaks.size() - 1 - static_cast<std::size_t>(i)].value;
    return sum / static_cast<double>(k);
  }
  // Without two R peaks there is no mean: NaN, so the step finds no R peak.
  if (rPeaks.size() < 2) return std::nan("");
  for (std::size_t i = 1; i < rPeaks.size(); ++i) sum = sum + rPeaks[i].value;
  return sum / static_cast<double>(rPeaks.size() - 1);
}

// Upright R waves: a best candidate on a negative raw sample is passed over
// for the next best, until one lies on a non-negative sample or only one is
// left. Without NaN scores, "next best" is a total order (higher score, then
// earlier sample), so the outcome is the best non-negative candidate, or, if
// there is none, the one that order puts last; with NaN scores the passes are
// made one by one.
int MathLib::uprightCandidate(int s, int best) const {
  bool unordered = false;
  for (double score : scores) unordered = unordered | std::isnan(score);
  if (!unordered) {
    // Each pass keeps the chosen score beside its index.
    const double* raw = rawData.begin() + s;
    int first = 0;
    while (first < windowStep && raw[first] < 0.0) ++first;
    const bool upright = first < windowStep;
    int chosen = upright ? first : 0;
    double chosenScore = scores[chosen];
    for (int k = chosen + 1; k < windowStep; ++k) {
      const double score = scores[k];
      const bool better = upright ? !(raw[k] < 0.0) & (chosenScore < score) : score <= chosenScore;
      chosen = better ? k : chosen;
      chosenScore = better ? score : chosenScore;
    }
    return chosen;
  }
  std::vector<char> rejected(static_cast<std::size_t>(windowStep), 0);
  int candidate = best;
  for (int remaining = windowStep; rawData[s + candidate] < 0.0 && remaining > 1; --remaining) {
    rejected[candidate] = 1;
    candidate = -1;
    for (int k = 0; k < windowStep; ++k) {
      if (!rejected[k] && (candidate < 0 || scores[candidate] < scores[k])) candidate = k;
    }
  }
  return candidate;
}

// The names follow the rule: s and e bound the hop (samples s to e - 1); c is
// the best candidate's sample and v its integrated value; L is the newest
// reference peak's index and M the mean peak interval; A is the mean R value,
// r the R peak found before c, and g the gap c - L.
void MathLib::detectionStep() {
  const int s = windowPos - windowStep;
  const int e = windowPos;
  appendFiltered(s, e);
  appendDerivatives(s, e);
  appendIntegrated(s, e);
  // A finite moving mean implies finite derivatives and filtered values under
  // it: a non-finite or overflowing sample would poison the filter state.
  if (!allFinite(integrData, s, e)) {
    restartAfterStep();
    return;
  }

  int candidate = scoreHop(s);
  if (!inverted && rawData[s + candidate] < 0.0) candidate = uprightCandidate(s, candidate);
  const int c = s + candidate;

  const double v = integrData[c];
  const int L = refPeaks.back().index;
  const double M = meanPeakInterval;
  if (!(v > meanPeakValue / 3.0)) return;
  if (!(v < 5.0 * meanPeakValue)) return;
  if (!(static_cast<double>(c - L) > 0.7 * M)) return;

  const double A = get_mean_Rval();
  int threshold = 0;
  if (!truncateToInt(A / 2.0, &threshold)) return;
  const int r = find_max_peak(rawData, c - samplingRate / 7, c, threshold, A > 0.0);
  if (r == 0) return;

  const int g = c - L;
  int missed = 0;
  if (static_cast<double>(g) > 1.5 * M && M > 0.0) {
    const double ratio = static_cast<double>(g) / M;
    int lastPosition = 0;
    if (!truncateToInt(std::floor(ratio), &missed)) return;
    if (ratio - static_cast<double>(missed) < 0.5) missed = missed - 1;
    // Positions grow with m; if the last one fits an int, they all do.
    if (missed > 0 && !truncateToInt(insertedPosition(M, missed, L), &lastPosition)) {
      return;
    }
  }
  for (int m = 1; m <= missed; ++m) {
    // After a long gap only the newest inserted peaks survive in either list:
    // the older ones are not stored at all, which keeps a step's memory small.
    if (missed - m < static_cast<int>(kMaxKeptRPeaks)) {
      int p = 0;
      truncateToInt(insertedPosition(M, m, L), &p);
      refPeaks.push_back({p, meanXIntegrVal});
      refPeaks.erase(refPeaks.begin());
      rPeaks.push_back({p, A});
      lastRpeakIndex = samplesDropped + p;
    }
    lastRpeakPos = lastRpeakPos + M;
  }

  refPeaks.push_back({c, v});
  updateParameters();

  newRpeakPos = r;
  rrInterval =
      static_cast<double>(1000 / samplingRate) * (static_cast<double>(newRpeakPos) - lastRpeakPos);

  const std::size_t count = rrHistory.size();
  if (previousRR > 0.0 && std::fabs(rrInterval - previousRR) / previousRR > rrJumpTolerance &&
      count > 6) {
    const double last = rrHistory[count - 1];
    const double secondLast = rrHistory[count - 2];
    rrHistory.push_back((last - secondLast) + last);
  } else {
    rrHistory.push_back(rrInterval);
  }
  if (static_cast<long>(rrHistory.size()) > static_cast<long>(nWinsForPressure)) {
    rrHistory.erase(rrHistory.begin());
    // Without at least one interval there is no histogram to compute.
    if (nWinsForPressure >= 1) updatePressureIndex();
  }

  lastRpeakPos = static_cast<double>(newRpeakPos);
  previousRR = rrInterval;
  rPeaks.push_back({newRpeakPos, rawData[newRpeakPos]});
  if (rPeaks.size() > kMaxKeptRPeaks) {
    rPeaks.erase(rPeaks.begin(),
                 rPeaks.begin() + static_cast<std::ptrdiff_t>(rPeaks.size() - kMaxKeptRPeaks));
  }
  lastRpeakIndex = samplesDropped + newRpeakPos;
  rrDetected = true;
}

}  // namespace QVMath::Tavrin
