/*
 * Example host of the ECG rhythm analyser.
 *
 * It drives the analyser the way an application does: create it, set up its
 * filters, then for every block of samples that arrives push the block and
 * process it; whenever the new-beat flag is up, read the results and
 * acknowledge them; destroy the analyser at the end.
 *
 *   tavrin_example [--rate HZ] [--seconds S] [--bpm BPM] [FILE]
 *
 * Without FILE it streams a synthetic ECG of S seconds (default 300) at BPM
 * beats per minute on average (default 72), sampled at HZ (default 250), and
 * checks at the end (from 30 s on) that the reported beats and heart rate
 * match the generated rhythm (exit status 1 if not). FILE is a recording of
 * float32 little-endian samples in millivolts, one channel, sampled at HZ.
 */
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "synthetic_ecg.h"
#include "tavrin_utils.h"

enum { kMaxBlockSamples = 100 };

typedef struct Options {
  int samplingRate;
  double seconds;
  double heartRateBpm;
  const char* path; /* NULL: synthetic */
} Options;

/* Where the samples come from: a file or the generator. */
typedef struct Source {
  FILE* file;
  SyntheticEcg synthetic;
  uint64_t remaining; /* synthetic samples still to come */
} Source;

static void usage(FILE* out) {
  fputs(
      "usage: tavrin_example [--rate HZ] [--seconds S] [--bpm BPM] [FILE]\n"
      "  FILE       float32 little-endian samples in millivolts, one channel\n"
      "  --rate     sampling rate of the signal: 250, 500 or 1000 Hz (default 250)\n"
      "  --seconds  length of the synthetic ECG (default 300)\n"
      "  --bpm      mean heart rate of the synthetic ECG (default 72)\n",
      out);
}

static int parse_number(const char* text, double* value) {
  char* end = NULL;
  errno = 0;
  *value = strtod(text, &end);
  return errno == 0 && end != text && *end == '\0' && isfinite(*value);
}

static int parse_options(int argc, char** argv, Options* options) {
  options->samplingRate = 250;
  options->seconds = 300.0;
  options->heartRateBpm = 72.0;
  options->path = NULL;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    double value = 0.0;
    if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
      usage(stdout);
      exit(0);
    } else if (strcmp(arg, "--rate") == 0 || strcmp(arg, "--seconds") == 0 ||
               strcmp(arg, "--bpm") == 0) {
      if (i + 1 >= argc || !parse_number(argv[i + 1], &value)) {
        fprintf(stderr, "tavrin_example: %s needs a number\n", arg);
        return 0;
      }
      ++i;
      if (strcmp(arg, "--rate") == 0) {
        if (value != 250.0 && value != 500.0 && value != 1000.0) {
          fprintf(stderr, "tavrin_example: the analyser runs at 250, 500 or 1000 Hz\n");
          return 0;
        }
        options->samplingRate = (int)value;
      } else if (strcmp(arg, "--seconds") == 0) {
        if (value < 1.0 || value > 86400.0) {
          fprintf(stderr, "tavrin_example: --seconds must lie between 1 and 86400\n");
          return 0;
        }
        options->seconds = value;
      } else {
        if (value < 30.0 || value > 200.0) {
          fprintf(stderr, "tavrin_example: --bpm must lie between 30 and 200\n");
          return 0;
        }
        options->heartRateBpm = value;
      }
    } else if (arg[0] == '-' && arg[1] != '\0') {
      fprintf(stderr, "tavrin_example: unknown option %s\n", arg);
      return 0;
    } else if (options->path == NULL) {
      options->path = arg;
    } else {
      fprintf(stderr, "tavrin_example: more than one file given\n");
      return 0;
    }
  }
  return 1;
}

/* Reads up to count samples into volts; returns how many it read (0 at the
 * end). The recordings hold float32 millivolts. */
static size_t read_block(Source* source, double* volts, size_t count) {
  if (source->file == NULL) {
    if ((uint64_t)count > source->remaining) count = (size_t)source->remaining;
    synthetic_ecg_fill(&source->synthetic, volts, count);
    source->remaining -= count;
    return count;
  }
  float millivolts[kMaxBlockSamples];
  const size_t read = fread(millivolts, sizeof(float), count, source->file);
  for (size_t i = 0; i < read; ++i) volts[i] = (double)millivolts[i] / 1000.0;
  return read;
}

int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, &options)) {
    usage(stderr);
    return 2;
  }

  Source source;
  memset(&source, 0, sizeof source);
  if (options.path != NULL) {
    source.file = fopen(options.path, "rb");
    if (source.file == NULL) {
      fprintf(stderr, "tavrin_example: cannot open %s: %s\n", options.path, strerror(errno));
      return 2;
    }
    printf("streaming %s at %d Hz\n", options.path, options.samplingRate);
  } else {
    synthetic_ecg_init(&source.synthetic, options.samplingRate, options.heartRateBpm, 20261212u);
    source.remaining = (uint64_t)(options.seconds * options.samplingRate);
    printf("streaming %.0f s of synthetic ECG at %.0f bpm, %d Hz\n", options.seconds,
           options.heartRateBpm, options.samplingRate);
  }

  /* Training runs on the first six seconds; the histogram holds the last 100
   * RR intervals. */
  const int rate = options.samplingRate;
  _TavrinMathLib* lib = createTavrinMathLib(rate, 6 * rate, 100);
  if (lib == NULL) {
    fprintf(stderr, "tavrin_example: out of memory\n");
    if (source.file != NULL) fclose(source.file);
    return 2;
  }
  TavrinMathLibInitFilter(lib);

  /* The samples arrive in blocks of a tenth of a second, as from a monitor. */
  const size_t blockSamples = (size_t)(rate / 10);
  double block[kMaxBlockSamples];
  uint64_t pushed = 0;
  long beats = 0;
  double heartRateSum = 0.0;
  bool corrupted = false;
  size_t count;
  while ((count = read_block(&source, block, blockSamples)) > 0) {
    TavrinMathLibPushData(lib, block, count);
    TavrinMathLibProcessDataArr(lib);
    pushed += count;

    if (TavrinMathLibInitialSignalCorrupted(lib) && !corrupted) {
      corrupted = true;
      printf("corrupted start: detection restarted after sample %llu\n",
             (unsigned long long)pushed);
    }
    if (!TavrinMathLibRRdetected(lib)) continue;

    const double rPeak = TavrinMathGetLastRpeakIndex(lib);
    const double rrMs = TavrinMathLibGetRR(lib);
    const double heartRate = TavrinMathLibGetHR(lib);
    const double modeS = TavrinMathLibGetModa(lib);
    TavrinMathLibSetRRchecked(lib);
    ++beats;
    heartRateSum += heartRate;
    printf("beat %5ld  R peak %9.0f  RR %5.0f ms  HR %5.1f bpm", beats, rPeak, rrMs, heartRate);
    /* The histogram indices appear once the RR series is full. */
    if (modeS != 0.0) {
      printf("  mode %.3f s  AMo %4.1f %%  range %.3f s  stress %6.1f", modeS,
             TavrinMathLibGetAmplModa(lib), TavrinMathLibGetVariationDist(lib),
             TavrinMathLibGetPressureIndex(lib));
    }
    putchar('\n');
  }
  if (source.file != NULL) {
    const int failed = ferror(source.file);
    fclose(source.file);
    if (failed) {
      fprintf(stderr, "tavrin_example: error reading %s\n", options.path);
      freeTavrinMathLib(lib);
      return 2;
    }
  }
  freeTavrinMathLib(lib);

  const double meanHeartRate = beats > 0 ? heartRateSum / (double)beats : 0.0;
  printf(
      "summary: %llu samples (%.1f s), %ld beats, mean heart rate %.1f bpm, corrupted start: %s\n",
      (unsigned long long)pushed, (double)pushed / rate, beats, meanHeartRate,
      corrupted ? "yes" : "no");

  if (options.path != NULL) return 0;
  /* The synthetic ECG has a known rhythm: after the six seconds of training
   * nearly every beat must be reported, at the generated rate. Half a minute
   * gives enough beats to tell. */
  if (options.seconds < 30.0) {
    printf("check: skipped, the signal is shorter than 30 s\n");
    return 0;
  }
  const double expectedBeats = (options.seconds - 6.0) * options.heartRateBpm / 60.0;
  const int ok = !corrupted && beats >= 0.9 * expectedBeats && beats <= expectedBeats + 2.0 &&
                 fabs(meanHeartRate - options.heartRateBpm) <= 2.0;
  printf("check: %ld of about %.0f beats at %.1f bpm (generated %.1f bpm): %s\n", beats,
         expectedBeats, meanHeartRate, options.heartRateBpm, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
