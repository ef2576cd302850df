/*
 * A synthetic single-lead ECG for the example host and the analyser's
 * benchmarks. Compiles as C99 and as C++.
 *
 * Every beat is a sum of five Gaussian waves (P, Q, R, S, T) placed around its
 * R wave. Beats follow each other at an RR interval that breathing stretches
 * and shrinks (respiratory sinus arrhythmia) and that varies a little at
 * random from beat to beat; white noise is added on top. The R wave is about
 * 1.1 mV high. Samples come out in volts.
 *
 * The signal is deterministic: the same settings and seed give the same
 * samples on every run. The settings may be changed after synthetic_ecg_init
 * and before the first sample.
 */
#ifndef TAVRIN_SYNTHETIC_ECG_H
#define TAVRIN_SYNTHETIC_ECG_H

#include <math.h>
#include <stddef.h>
#include <stdint.h>

typedef struct SyntheticEcg {
  /* Settings. */
  int samplingRate;      /* Hz */
  double meanRrS;        /* mean RR interval, seconds */
  double breathingDepth; /* relative change of the RR interval by breathing */
  double breathingHz;    /* breathing rate */
  double rrJitter;       /* largest relative random change of an RR interval */
  double noiseMv;        /* standard deviation of the white noise, millivolts */
  /* State. */
  uint64_t rng;
  uint64_t nextSample;  /* index of the next sample */
  double previousBeatS; /* time of the last R wave at or before the next sample */
  double nextBeatS;     /* time of the R wave after it */
  uint64_t beats;       /* R waves that lie before the next sample */
} SyntheticEcg;

/* One wave of a beat: centre relative to the R wave, height and width. */
typedef struct SyntheticEcgWave {
  double offsetS;
  double heightMv;
  double widthS;
} SyntheticEcgWave;

static const SyntheticEcgWave kSyntheticEcgWaves[5] = {
    {-0.200, 0.15, 0.025},  /* P */
    {-0.035, -0.12, 0.010}, /* Q */
    {0.000, 1.10, 0.011},   /* R */
    {0.035, -0.25, 0.010},  /* S */
    {0.300, 0.30, 0.055},   /* T */
};

/* Uniform in [0, 1): splitmix64. */
static inline double synthetic_ecg_uniform(SyntheticEcg* g) {
  uint64_t z = (g->rng += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return (double)(z >> 11) * (1.0 / 9007199254740992.0);
}

/* Zero mean, unit variance: the sum of four uniforms, rescaled. */
static inline double synthetic_ecg_gauss(SyntheticEcg* g) {
  const double sum = synthetic_ecg_uniform(g) + synthetic_ecg_uniform(g) +
                     synthetic_ecg_uniform(g) + synthetic_ecg_uniform(g);
  return (sum - 2.0) * 1.7320508075688772;
}

/* The RR interval that follows the R wave at beatS. */
static inline double synthetic_ecg_rr(SyntheticEcg* g, double beatS) {
  const double twoPi = 6.283185307179586;
  const double breathing = g->breathingDepth * sin(twoPi * g->breathingHz * beatS);
  const double jitter = g->rrJitter * (2.0 * synthetic_ecg_uniform(g) - 1.0);
  return g->meanRrS * (1.0 + breathing + jitter);
}

/* Settings of an adult at rest: heartRateBpm on average, RR changing by 4 %
 * with breathing at 0.25 Hz and by up to 2 % at random, 10 microvolts of
 * noise. */
static inline void synthetic_ecg_init(SyntheticEcg* g, int samplingRate, double heartRateBpm,
                                      uint64_t seed) {
  g->samplingRate = samplingRate;
  g->meanRrS = 60.0 / heartRateBpm;
  g->breathingDepth = 0.04;
  g->breathingHz = 0.25;
  g->rrJitter = 0.02;
  g->noiseMv = 0.01;
  g->rng = seed;
  g->nextSample = 0;
  /* The first R wave comes after 0.4 s; the beat before it lies before the
   * start, so its T wave may still show at the first samples. */
  g->nextBeatS = 0.4;
  g->previousBeatS = g->nextBeatS - g->meanRrS;
  g->beats = 0;
}

static inline double synthetic_ecg_beat_mv(double sinceBeatS) {
  double mv = 0.0;
  for (int w = 0; w < 5; ++w) {
    const SyntheticEcgWave* wave = &kSyntheticEcgWaves[w];
    const double u = (sinceBeatS - wave->offsetS) / wave->widthS;
    /* Beyond six widths a wave adds less than 1e-7 of its height. */
    if (u > -6.0 && u < 6.0) mv += wave->heightMv * exp(-0.5 * u * u);
  }
  return mv;
}

/* The next sample, volts. */
static inline double synthetic_ecg_next(SyntheticEcg* g) {
  const double t = (double)g->nextSample / (double)g->samplingRate;
  while (t >= g->nextBeatS) {
    g->previousBeatS = g->nextBeatS;
    g->nextBeatS = g->previousBeatS + synthetic_ecg_rr(g, g->previousBeatS);
    ++g->beats;
  }
  ++g->nextSample;
  const double mv = synthetic_ecg_beat_mv(t - g->previousBeatS) +
                    synthetic_ecg_beat_mv(t - g->nextBeatS) + g->noiseMv * synthetic_ecg_gauss(g);
  return mv / 1000.0;
}

/* Writes the next count samples (volts) to volts[0..count-1]. */
static inline void synthetic_ecg_fill(SyntheticEcg* g, double* volts, size_t count) {
  for (size_t i = 0; i < count; ++i) volts[i] = synthetic_ecg_next(g);
}

#endif /* TAVRIN_SYNTHETIC_ECG_H */
