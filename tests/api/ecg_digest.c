/* Streams recordings through the analyser as hosts do and prints, for each
 * recording and push pattern, one line with a 64-bit digest of the exact bits
 * of every result and flag, read after every push and after every process
 * call. Two builds of the library that print the same lines gave the same
 * results after every call on every recording.
 *
 *   ecg_digest [--as-samples] FILE...
 *
 * Each FILE holds float32 little-endian samples in millivolts; its rate comes
 * from its name (..._250hz.f32, _500hz or _1000hz). Three push patterns:
 *   sample     one sample per push, each push processed;
 *   hop        one hop (rate / 10 samples) per push, each push processed;
 *   irregular  block sizes from a fixed pseudo-random sequence, from one
 *              sample to a few seconds and, rarely, more than the analyser's
 *              buffer holds; one push in eight is not processed, so the next
 *              call processes several blocks at once.
 * The output is compared with tests/data/golden/analyser_digests.txt, which
 * was printed by the build that the analyser's results are pinned to; a new
 * recording needs its lines from such a build.
 *
 * --as-samples prints, for the sample and hop patterns, what a host that
 * pushes every sample on its own (each processed) reads at the points where
 * the pattern reads: after the push of the first sample of each of the
 * pattern's blocks and after the process call of its last. Where the
 * analyser's results do not depend on how the samples are split, these lines
 * equal the plain ones. */
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tavrin_utils.h"

/* FNV-1a over the little-endian bytes of each value. */
typedef struct {
  uint64_t hash;
  uint64_t values;
} Digest;

static void add_bits(Digest* d, uint64_t bits) {
  for (int k = 0; k < 8; ++k) {
    d->hash ^= (bits >> (8 * k)) & 0xffu;
    d->hash *= UINT64_C(0x100000001b3);
  }
  ++d->values;
}

static void add_double(Digest* d, double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  add_bits(d, bits);
}

/* Every getter and both flags; a raised new-beat flag is acknowledged, as a
 * host does after reading the results. Returns 1 for a new beat. */
static int add_results(Digest* d, _TavrinMathLib* lib) {
  const int beat = TavrinMathLibRRdetected(lib) ? 1 : 0;
  add_double(d, TavrinMathLibGetRR(lib));
  add_double(d, TavrinMathLibGetHR(lib));
  add_double(d, TavrinMathGetLastRpeakIndex(lib));
  add_double(d, TavrinMathLibGetModa(lib));
  add_double(d, TavrinMathLibGetAmplModa(lib));
  add_double(d, TavrinMathLibGetVariationDist(lib));
  add_double(d, TavrinMathLibGetPressureIndex(lib));
  add_bits(d, (uint64_t)beat | (TavrinMathLibInitialSignalCorrupted(lib) ? 2u : 0u));
  if (beat) TavrinMathLibSetRRchecked(lib);
  return beat;
}

static uint32_t next_random(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

static size_t irregular_block(uint32_t* state, int rate) {
  const uint32_t r = next_random(state) % 1000;
  const uint32_t n = next_random(state);
  if (r < 600) return 1 + n % (uint32_t)(rate / 5);
  if (r < 950) return (size_t)(rate / 10) + n % (uint32_t)rate;
  if (r < 997) return (size_t)(2 * rate) + n % (uint32_t)(8 * rate);
  return 15000 + n % 5000;
}

typedef enum { SAMPLE, HOP, IRREGULAR } Pattern;

static const char* const pattern_names[] = {"sample", "hop", "irregular"};

/* Pushes the block of count samples from volts and reads the results after
 * the push. When as_samples, the block's samples are pushed one at a time,
 * each processed: the read after the first push sees what the block's push
 * would leave, and the caller's process call after the last one sees what
 * the block's processing would leave. */
static void push_block(Digest* d, _TavrinMathLib* lib, const double* volts, size_t count,
                       int as_samples) {
  TavrinMathLibPushData(lib, volts, as_samples ? 1 : count);
  add_results(d, lib);
  if (!as_samples) return;
  for (size_t i = 1; i < count; ++i) {
    TavrinMathLibProcessDataArr(lib);
    TavrinMathLibPushData(lib, volts + i, 1);
  }
}

static int run(const char* name, const double* volts, size_t total, int rate, Pattern pattern,
               int as_samples) {
  _TavrinMathLib* lib = createTavrinMathLib(rate, 6 * rate, 50);
  if (lib == NULL) return 0;
  TavrinMathLibInitFilter(lib);
  Digest d = {UINT64_C(0xcbf29ce484222325), 0};
  uint32_t state = (uint32_t)rate;
  uint64_t pushes = 0;
  uint64_t beats = 0;
  for (size_t start = 0; start < total;) {
    size_t count = pattern == IRREGULAR ? irregular_block(&state, rate)
                   : pattern == HOP     ? (size_t)(rate / 10)
                                        : 1;
    if (count > total - start) count = total - start;
    push_block(&d, lib, volts + start, count, as_samples);
    start += count;
    ++pushes;
    if (pattern == IRREGULAR && next_random(&state) % 8 == 0) continue;
    TavrinMathLibProcessDataArr(lib);
    beats += (uint64_t)add_results(&d, lib);
  }
  freeTavrinMathLib(lib);
  printf("%s %s pushes=%" PRIu64 " beats=%" PRIu64 " values=%" PRIu64 " %016" PRIx64 "\n", name,
         pattern_names[pattern], pushes, beats, d.values, d.hash);
  return 1;
}

/* The rate from a name ending in _<rate>hz.f32; 0 if there is none. */
static int rate_of(const char* name) {
  const char* suffix = strrchr(name, '_');
  if (suffix == NULL) return 0;
  return atoi(suffix + 1);
}

static const char* base_name(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  return name;
}

int main(int argc, char** argv) {
  int first = 1;
  const int as_samples = argc > 1 && strcmp(argv[1], "--as-samples") == 0;
  if (as_samples) ++first;
  if (argc <= first) {
    fprintf(stderr, "usage: ecg_digest [--as-samples] FILE...\n");
    return 2;
  }
  for (int a = first; a < argc; ++a) {
    const char* name = base_name(argv[a]);
    const int rate = rate_of(name);
    if (rate != 250 && rate != 500 && rate != 1000) {
      fprintf(stderr, "ecg_digest: no rate of 250, 500 or 1000 Hz in the name %s\n", name);
      return 2;
    }
    FILE* file = fopen(argv[a], "rb");
    if (file == NULL) {
      fprintf(stderr, "ecg_digest: cannot open %s\n", argv[a]);
      return 2;
    }
    fseek(file, 0, SEEK_END);
    const long bytes = ftell(file);
    fseek(file, 0, SEEK_SET);
    const size_t total = bytes > 0 ? (size_t)bytes / sizeof(float) : 0;
    float* millivolts = malloc((total + 1) * sizeof *millivolts);
    double* volts = malloc((total + 1) * sizeof *volts);
    const int read_ok = millivolts != NULL && volts != NULL &&
                        fread(millivolts, sizeof *millivolts, total, file) == total;
    fclose(file);
    if (!read_ok) {
      fprintf(stderr, "ecg_digest: cannot read %s\n", argv[a]);
      return 2;
    }
    for (size_t i = 0; i < total; ++i) volts[i] = (double)millivolts[i] / 1000.0;
    /* Unprocessed pushes have no one-sample form: --as-samples leaves out
     * the irregular pattern. */
    const int ok = run(name, volts, total, rate, SAMPLE, as_samples) &&
                   run(name, volts, total, rate, HOP, as_samples) &&
                   (as_samples || run(name, volts, total, rate, IRREGULAR, 0));
    free(volts);
    free(millivolts);
    if (!ok) {
      fprintf(stderr, "ecg_digest: out of memory\n");
      return 2;
    }
  }
  return 0;
}
