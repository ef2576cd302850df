/* A host written in C: includes the public header, checks the catalogue
 * record's layout as a C compiler sees it, takes the address of every
 * function the header declares, creates a filter from a text, edits it,
 * filters through it and through a list, and deletes both; lists the
 * catalogue; then drives an analyser over a synthetic signal. */
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tavrin_utils.h"

static int failures = 0;

#define CHECK(cond)                                                            \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                              \
    }                                                                          \
  } while (0)

/* The catalogue record, laid out as the library lays it out: kind (one byte)
 * at offset 0, samplingRate at 4, frequency at 8, 16 bytes in all, so that
 * arrays of records have the library's stride. C99 has no static assertion:
 * a false condition makes an array of negative size and stops the build. */
#define STATIC_CHECK(name, condition) typedef char static_check_##name[(condition) ? 1 : -1]
STATIC_CHECK(record_size, sizeof(_FilterParam) == 16);
STATIC_CHECK(kind_offset, offsetof(_FilterParam, kind) == 0);
STATIC_CHECK(kind_size, sizeof(((_FilterParam*)0)->kind) == 1);
STATIC_CHECK(rate_offset, offsetof(_FilterParam, samplingRate) == 4);
STATIC_CHECK(rate_size, sizeof(((_FilterParam*)0)->samplingRate) == 4);
STATIC_CHECK(frequency_offset, offsetof(_FilterParam, frequency) == 8);
STATIC_CHECK(frequency_size, sizeof(((_FilterParam*)0)->frequency) == 8);

/* Every function of the header, by address: the program links only if the
 * library defines each one. The names are compared with the declarations of
 * the header itself, so that a function declared there and missing here
 * fails the test. */
typedef void (*AnyFunction)(void);
struct Function {
  const char* name;
  AnyFunction address;
};
/* clang-format off */
#define FUNCTION(f) {#f, (AnyFunction)f}
/* clang-format on */

enum { kMaxDeclared = 64, kMaxName = 64 };

/* Collects the names of the header's declarations, each written as
 * "TAVRIN_API <type> TAVRIN_CALL <name>(". Returns their number, or -1 when
 * the header cannot be read. */
static int read_declared_names(char names[kMaxDeclared][kMaxName]) {
  static char text[64 * 1024];
  const char* const marker = "TAVRIN_CALL ";
  const char* at;
  int count = 0;
  size_t length;
  FILE* header = fopen(TAVRIN_PUBLIC_HEADER, "rb");
  if (header == NULL) return -1;
  length = fread(text, 1, sizeof text - 1, header);
  fclose(header);
  text[length] = '\0';
  for (at = strstr(text, marker); at != NULL; at = strstr(at + 1, marker)) {
    const char* name = at + strlen(marker);
    size_t n = strspn(name, "_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    if (name[n] != '(' || n == 0 || n >= kMaxName || count == kMaxDeclared) continue;
    memcpy(names[count], name, n);
    names[count][n] = '\0';
    ++count;
  }
  return count;
}

static void check_every_function(void) {
  const struct Function functions[] = {
      FUNCTION(create_custom_TFilter),
      FUNCTION(create_TFilter_by_param),
      FUNCTION(TFilter_Filter),
      FUNCTION(TFilter_Filter_array),
      FUNCTION(TFilter_Reset),
      FUNCTION(TFilter_ClearParams),
      FUNCTION(TFilter_SetParams),
      FUNCTION(getID_TFilter),
      FUNCTION(delete_TFilter),
      FUNCTION(create_TFilterList),
      FUNCTION(TFilterList_AddFilter),
      FUNCTION(TFilterList_Filter),
      FUNCTION(TFilterList_Filter_array),
      FUNCTION(TFilterList_Reset),
      FUNCTION(TFilter_List_ClearFilters),
      FUNCTION(TFilterList_Delete_TFilter),
      FUNCTION(delete_TFilterList),
      FUNCTION(get_preinstalled_filter_count),
      FUNCTION(get_preinstalled_filter_list),
      FUNCTION(createTavrinMathLib),
      FUNCTION(TavrinMathLibInitFilter),
      FUNCTION(TavrinMathLibPushData),
      FUNCTION(TavrinMathLibProcessDataArr),
      FUNCTION(TavrinMathLibRRdetected),
      FUNCTION(TavrinMathLibSetRRchecked),
      FUNCTION(TavrinMathLibGetRR),
      FUNCTION(TavrinMathLibGetHR),
      FUNCTION(TavrinMathGetLastRpeakIndex),
      FUNCTION(TavrinMathLibGetModa),
      FUNCTION(TavrinMathLibGetAmplModa),
      FUNCTION(TavrinMathLibGetVariationDist),
      FUNCTION(TavrinMathLibGetPressureIndex),
      FUNCTION(TavrinMathLibSetPressureAverage),
      FUNCTION(TavrinMathLibInitialSignalCorrupted),
      FUNCTION(TavrinMathLibResetDataProcess),
      FUNCTION(TavrinMathLibClearData),
      FUNCTION(freeTavrinMathLib),
  };
  const int count = (int)(sizeof functions / sizeof functions[0]);
  static char declared[kMaxDeclared][kMaxName];
  const int declaredCount = read_declared_names(declared);
  int i, j;
  CHECK(count == 37);
  CHECK(declaredCount == count);
  for (i = 0; i < count; ++i) {
    int found = 0;
    CHECK(functions[i].address != NULL);
    for (j = 0; j < i; ++j) CHECK(functions[j].address != functions[i].address);
    for (j = 0; j < declaredCount; ++j) found += strcmp(declared[j], functions[i].name) == 0;
    if (found != 1)
      fprintf(stderr, "%s: declared %d times in the header\n", functions[i].name, found);
    CHECK(found == 1);
  }
}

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

  /* New parameters: gain 0.25, then 1 - z^-1: impulse response 0.25, -0.25, 0.
   * The list's copy keeps the text the filter was created from. */
  char difference[] = "K = 0.25\n\nTerm 1:\n1, -1\n1, 0\n";
  const double differenced[3] = {0.25, -0.25, 0.0};
  TFilter_SetParams(filter, difference, &error);
  CHECK(!error);
  for (int i = 0; i < 3; ++i)
    CHECK(TFilter_Filter(filter, i == 0 ? 1.0 : 0.0, &error) == differenced[i]);
  TFilter_ClearParams(filter, &error);
  CHECK(!error && TFilter_Filter(filter, 3.0, &error) == 3.0);

  /* The list: reset, then the impulse response through the array call; an
   * identifier outside 1000..9999 matches no filter; cleared, the list passes
   * values through. */
  TFilterList_Reset(list, &error);
  CHECK(!error);
  double listImpulse[3] = {1.0, 0.0, 0.0};
  TFilterList_Filter_array(list, listImpulse, 3, &error);
  CHECK(!error);
  for (int i = 0; i < 3; ++i) CHECK(listImpulse[i] == expected[i]);
  TFilterList_Reset(list, &error);
  TFilterList_Delete_TFilter(list, 999, &error);
  CHECK(!error && TFilterList_Filter(list, 1.0, &error) == 0.5);
  TFilter_List_ClearFilters(list, &error);
  CHECK(!error && TFilterList_Filter(list, 2.0, &error) == 2.0);

  /* A NULL handle is reported through the flag, not a crash. */
  CHECK(TFilter_Filter(NULL, 1.0, &error) == 0.0);
  CHECK(error);

  delete_TFilterList(list, &error);
  delete_TFilter(filter, &error);
  CHECK(!error);

  /* The catalogue: records filled in an array and passed by value. */
  int count = 0;
  get_preinstalled_filter_count(&count, &error);
  CHECK(!error && count == 151);
  _FilterParam* records = (_FilterParam*)calloc((size_t)count, sizeof(_FilterParam));
  get_preinstalled_filter_list(records, &error);
  CHECK(!error);
  CHECK(records[0].kind == BandPass && records[0].samplingRate == 500 &&
        records[0].frequency == 11.0);
  TFilterHandle* band = create_TFilter_by_param(records[0], &error);
  CHECK(band != NULL && !error);
  CHECK(TFilter_Filter(band, 1.0, &error) == 4.975743576868641e-05);
  delete_TFilter(band, &error);
  free(records);

  check_every_function();
  check_analyser();

  if (failures == 0) printf("c_host_test: all checks passed\n");
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
