#ifndef TAVRIN_TESTS_SUPPORT_SYNTHETIC_BEATS_H
#define TAVRIN_TESTS_SUPPORT_SYNTHETIC_BEATS_H

// A synthetic ECG in volts: a narrow Gaussian R wave of 1 mV (or -1 mV) and
// a broad T wave per beat, RR intervals cycling through a fixed pattern
// around 72 beats per minute. rPeaks receives the sample index of every R
// wave's top.

#include <cmath>
#include <vector>

namespace tavrin_test {

struct SyntheticBeats {
  std::vector<double> volts;
  std::vector<long long> rPeaks;
};

// skippedBeat: the number of one beat to leave out (a missed beat), or -1.
inline SyntheticBeats MakeSyntheticBeats(int samplingRate, double seconds, double polarity = 1.0,
                                         long long skippedBeat = -1) {
  static const double kRrSeconds[] = {0.82, 0.85, 0.80, 0.84, 0.86, 0.81, 0.83, 0.85};
  SyntheticBeats out;
  const long long total = static_cast<long long>(seconds * samplingRate);
  out.volts.assign(static_cast<size_t>(total), 0.0);
  double t = 0.4;
  for (size_t beat = 0; t * samplingRate < total; ++beat) {
    const long long peak = static_cast<long long>(std::llround(t * samplingRate));
    t += kRrSeconds[beat % 8];
    if (static_cast<long long>(beat) == skippedBeat) continue;
    out.rPeaks.push_back(peak);
    const long long reach = samplingRate / 2;
    for (long long i = peak - reach; i < peak + reach; ++i) {
      if (i < 0 || i >= total) continue;
      const double dt = static_cast<double>(i - peak) / samplingRate;
      const double r = std::exp(-dt * dt / (2.0 * 0.010 * 0.010));
      const double tWave = 0.25 * std::exp(-(dt - 0.25) * (dt - 0.25) / (2.0 * 0.040 * 0.040));
      out.volts[static_cast<size_t>(i)] += polarity * 0.001 * r + 0.001 * tWave;
    }
  }
  return out;
}

}  // namespace tavrin_test

#endif  // TAVRIN_TESTS_SUPPORT_SYNTHETIC_BEATS_H
