/* Streams a recording through the analyser as a host does and prints, for
 * every process call that left the new-beat flag up, the number of samples
 * pushed so far and the exact bits of every result, so that two builds of the
 * library (Linux and the Windows DLL) can be compared bit for bit.
 *
 *   ecg_trace RATE FILE
 *
 * FILE holds float32 little-endian samples in millivolts at RATE Hz (250, 500
 * or 1000). The analyser trains on the first six seconds and keeps 50 RR
 * intervals in its histogram; blocks of RATE / 4 + 3 samples are pushed, so
 * the blocks do not line up with the analyser's hops. */
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tavrin_utils.h"

static uint64_t bits_of(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: ecg_trace RATE FILE\n");
    return 2;
  }
  const int rate = atoi(argv[1]);
  if (rate != 250 && rate != 500 && rate != 1000) {
    fprintf(stderr, "ecg_trace: the rate must be 250, 500 or 1000\n");
    return 2;
  }
  FILE* file = fopen(argv[2], "rb");
  if (file == NULL) {
    fprintf(stderr, "ecg_trace: cannot open %s\n", argv[2]);
    return 2;
  }

  const size_t block = (size_t)(rate / 4 + 3);
  float* millivolts = malloc(block * sizeof *millivolts);
  double* volts = malloc(block * sizeof *volts);
  _TavrinMathLib* lib = createTavrinMathLib(rate, 6 * rate, 50);
  if (millivolts == NULL || volts == NULL || lib == NULL) {
    fprintf(stderr, "ecg_trace: out of memory\n");
    return 2;
  }
  TavrinMathLibInitFilter(lib);

  uint64_t pushed = 0;
  uint64_t beats = 0;
  size_t count;
  while ((count = fread(millivolts, sizeof *millivolts, block, file)) > 0) {
    for (size_t i = 0; i < count; ++i) volts[i] = (double)millivolts[i] / 1000.0;
    TavrinMathLibPushData(lib, volts, count);
    TavrinMathLibProcessDataArr(lib);
    pushed += count;
    if (TavrinMathLibRRdetected(lib)) {
      const double results[7] = {
          TavrinMathLibGetRR(lib),           TavrinMathLibGetHR(lib),
          TavrinMathGetLastRpeakIndex(lib),  TavrinMathLibGetModa(lib),
          TavrinMathLibGetAmplModa(lib),     TavrinMathLibGetVariationDist(lib),
          TavrinMathLibGetPressureIndex(lib)};
      printf("%" PRIu64, pushed);
      for (int k = 0; k < 7; ++k) printf(" %016" PRIx64, bits_of(results[k]));
      printf(" %d\n", TavrinMathLibInitialSignalCorrupted(lib) ? 1 : 0);
      TavrinMathLibSetRRchecked(lib);
      ++beats;
    }
  }
  const int failed = ferror(file);
  fclose(file);
  printf("end: %" PRIu64 " samples, %" PRIu64 " beats\n", pushed, beats);

  freeTavrinMathLib(lib);
  free(volts);
  free(millivolts);
  if (failed) {
    fprintf(stderr, "ecg_trace: error reading %s\n", argv[2]);
    return 2;
  }
  return 0;
}
