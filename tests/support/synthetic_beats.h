#ifndef TAVRIN_TESTS_SUPPORT_SYNTHETIC_BEATS_H
#define TAVRIN_TESTS_SUPPORT_SYNTHETIC_BEATS_H

// A synthetic ECG in volts: a narrow Gaussian R wave of 1 mV (or -1 mV) and
// a broad T wave per beat, RR intervals cycling through a fixed pattern
// around 72 beats per minute. rPeaks receives the sample index of every R
// wave's top.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tavrin_test {

struct SyntheticBeats {
  std::vector<double> volts;
  std::vector<long long> rPeaks;
};

// Adds a beat whose R wave tops at sample peak: a Gaussian R wave of height
// rVolts and a T wave of a quarter millivolt a quarter second later.
inline void AddBeat(std::vector<double>& volts, int samplingRate, long long peak, double rVolts) {
  const long long total = static_cast<long long>(volts.size());
  const long long reach = samplingRate / 2;
  for (long long i = peak - reach; i < peak + reach; ++i) {
    if (i < 0 || i >= total) continue;
    const double dt = static_cast<double>(i - peak) / samplingRate;
    const double r = std::exp(-dt * dt / (2.0 * 0.010 * 0.010));
    const double tWave = 0.25 * std::exp(-(dt - 0.25) * (dt - 0.25) / (2.0 * 0.040 * 0.040));
    volts[static_cast<size_t>(i)] += rVolts * r + 0.001 * tWave;
  }
}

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
    AddBeat(out.volts, samplingRate, peak, polarity * 0.001);
  }
  return out;
}

// An irregular rhythm from a seed: RR intervals that wander between about 0.6
// and 1.1 s, R waves of varying height over a little noise, an ectopic beat
// now and then (premature, taller, followed by a compensatory pause), and now
// and then a beat that never comes (a missed beat, leaving a gap of two
// intervals). rPeaks lists the beats that are there.
inline SyntheticBeats MakeIrregularBeats(int samplingRate, double seconds, std::uint32_t seed) {
  std::uint32_t state = seed;
  const auto uniform = [&state] {  // in [0, 1)
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 16777216.0;
  };
  SyntheticBeats out;
  const long long total = static_cast<long long>(seconds * samplingRate);
  out.volts.assign(static_cast<size_t>(total), 0.0);
  for (double& v : out.volts) v = 0.00002 * (uniform() - 0.5);
  double rr = 0.8;
  double t = 0.5;
  while (t * samplingRate < total) {
    const long long peak = static_cast<long long>(std::llround(t * samplingRate));
    const double kind = uniform();
    double next = rr;
    if (kind < 0.03) {
      next = 2.0 * rr;  // the next beat is missed
    } else if (kind < 0.07) {
      AddBeat(out.volts, samplingRate, peak, 0.0013);
      out.rPeaks.push_back(peak);
      t += 0.6 * rr;  // premature
      next = 1.4 * rr;
      const long long ectopic = static_cast<long long>(std::llround(t * samplingRate));
      if (ectopic >= total) break;
      AddBeat(out.volts, samplingRate, ectopic, 0.0016);
      out.rPeaks.push_back(ectopic);
      t += next;
      continue;
    }
    AddBeat(out.volts, samplingRate, peak, 0.0008 + 0.0004 * uniform());
    out.rPeaks.push_back(peak);
    rr = std::clamp(rr + 0.04 * (uniform() - 0.5), 0.6, 1.1);
    t += next;
  }
  return out;
}

}  // namespace tavrin_test

#endif  // TAVRIN_TESTS_SUPPORT_SYNTHETIC_BEATS_H
