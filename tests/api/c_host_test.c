/* A host written in C: includes the public header, creates a filter from a
 * text, filters through it and through a list, and deletes both; lists the
 * catalogue; then drives an analyser over a synthetic signal. */
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

#include "tavrin_utils.h"

static int failures = 0;

#define CHECK(cond)                                                  \
  do {                                                               \
    if (!(cond)) {                                                   \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                    \
    }                                                                \
  } while (0)

/* The analyser: a 1 mV spike every 0.84 s, pushed and processed one hop at a
 * time, read whenever the new-beat flag is up. */
static void check_analyser(void) {
  enum { kRate = 250, kSeconds = 30, kHop = kRate / 10 };
  static double ecg[kRate * kSeconds];
  int beats = 0;
  int i;
  for (i = 0; i < kRate * kSeconds; ++i) {
    const double dt = fmod((double)i / kRate, 0.84) - 0.42;
    ecg[i] = 0.001 * exp(-dt * dt / (2.0 * 0.01 * 0.01));
  }

  _TavrinMathLib* lib = createTavrinMathLib(kRate, 6 * kRate, 10);
  CHECK(lib != NULL);
  TavrinMathLibInitFilter(lib);
  TavrinMathLibSetPressureAverage(lib, 3);
  for (i = 0; i < kRate * kSeconds; i += kHop) {
    TavrinMathLibPushData(lib, ecg + i, kHop);
    TavrinMathLibProcessDataArr(lib);
    if (TavrinMathLibRRdetected(lib)) {
      const double index = TavrinMathGetLastRpeakIndex(lib);
      ++beats;
      CHECK(fabs(TavrinMathLibGetRR(lib) - 840.0) < 15.0);
      CHECK(fabs(TavrinMathLibGetHR(lib) - 60.0 / 0.84) < 2.0);
      CHECK(index == floor(index));
      CHECK(TavrinMathLibGetModa(lib) >= 0.0);
      CHECK(TavrinMathLibGetAmplModa(lib) >= 0.0);
      CHECK(TavrinMathLibGetVariationDist(lib) >= 0.0);
      CHECK(TavrinMathLibGetPressureIndex(lib) >= 0.0);
      TavrinMathLibSetRRchecked(lib);
      CHECK(!TavrinMathLibRRdetected(lib));
    }
  }
  CHECK(beats > 20);
  CHECK(!TavrinMathLibInitialSignalCorrupted(lib));
  TavrinMathLibResetDataProcess(lib);
  TavrinMathLibClearData(lib);
  freeTavrinMathLib(lib);

  /* A NULL handle: neutral results, no crash. */
  CHECK(TavrinMathLibInitialSignalCorrupted(NULL));
  CHECK(!TavrinMathLibRRdetected(NULL));
  CHECK(TavrinMathLibGetHR(NULL) == 0.0);
  freeTavrinMathLib(NULL);

  printf("c_host_test: the analyser reported %d beats\n", beats);
}

int main(void) {
  char text[] = "K = 0.5\n\nTerm 1:\n1, 1\n1, -0.5\n";
  bool error = true;
  TFilterHandle* filter = create_custom_TFilter(text, &error);
  CHECK(filter != NULL);
  CHECK(!error);

  /* Gain 0.5, then (1 + z^-1) / (1 - 0.5 z^-1): impulse response 0.5, 0.75, 0.375. */
  double impulse[3] = {1.0, 0.0, 0.0};
  const double expected[3] = {0.5, 0.75, 0.375};
  TFilter_Filter_array(filter, impulse, 3, &error);
  CHECK(!error);
  for (int i = 0; i < 3; ++i) CHECK(impulse[i] == expected[i]);

  TFilter_Reset(filter, &error);
  CHECK(TFilter_Filter(filter, 1.0, &error) == 0.5);
  const int id = getID_TFilter(filter, &error);
  CHECK(id >= 1000 && id <= 9999);

  TFilterListHandle* list = create_TFilterList(&error);
  CHECK(list != NULL);
  TFilterList_AddFilter(list, filter, &error);
  CHECK(!error);
  CHECK(TFilterList_Filter(list, 1.0, &error) == 0.5);

  /* A NULL handle is reported through the flag, not a crash. */
  CHECK(TFilter_Filter(NULL, 1.0, &error) == 0.0);
  CHECK(error);

  delete_TFilterList(list, &error);
  delete_TFilter(filter, &error);
  CHECK(!error);

  /* The catalogue: records laid out as the library lays them out, passed by
   * value. */
  CHECK(offsetof(_FilterParam, samplingRate) == 4);
  CHECK(offsetof(_FilterParam, frequency) == 8);
  CHECK(sizeof(_FilterParam) == 16);
  int count = 0;
  get_preinstalled_filter_count(&count, &error);
  CHECK(!error && count == 151);
  _FilterParam* records = (_FilterParam*)calloc((size_t)count, sizeof(_FilterParam));
  get_preinstalled_filter_list(records, &error);
  CHECK(!error);
  CHECK(records[0].kind == BandPass && records[0].samplingRate == 500 && records[0].frequency == 11.0);
  TFilterHandle* band = create_TFilter_by_param(records[0], &error);
  CHECK(band != NULL && !error);
  CHECK(TFilter_Filter(band, 1.0, &error) == 4.975743576868641e-05);
  delete_TFilter(band, &error);
  free(records);

  check_analyser();

  if (failures == 0) printf("c_host_test: all checks passed\n");
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
