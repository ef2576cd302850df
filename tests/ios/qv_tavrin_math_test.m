/* Tests of the Objective-C analyser class QVTavrinMath.
 *
 * Built without automatic reference counting on every platform (the test owns
 * its objects explicitly so that it can see each release). The class's own
 * source is compiled into this program, and this program defines the analyser
 * functions that the class calls: each one logs the call and forwards it to
 * the library's function of the same name. */
#import <Foundation/Foundation.h>

#include <dlfcn.h>
#include <objc/runtime.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#import "QVTavrinMath.h"

#ifndef TAVRIN_ECG_DATA_DIR
#  error "TAVRIN_ECG_DATA_DIR must name the folder of the ECG recordings"
#endif

/* ---- Checks ------------------------------------------------------------- */

static int failedChecks = 0;

#define CHECK(cond)                                                            \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failedChecks;                                                          \
    }                                                                          \
  } while (0)

#define CHECK_STR(actual, expected)                                                    \
  do {                                                                                 \
    const char* a_ = (actual);                                                         \
    const char* e_ = (expected);                                                       \
    if (a_ == NULL || strcmp(a_, e_) != 0) {                                           \
      fprintf(stderr, "%s:%d: \"%s\" where \"%s\" was expected\n", __FILE__, __LINE__, \
              a_ ? a_ : "(null)", e_);                                                 \
      ++failedChecks;                                                                  \
    }                                                                                  \
  } while (0)

/* Bit-for-bit equality: the object and a C host must compute the same doubles. */
static bool SameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

/* ---- The analyser functions as the class calls them ---------------------- */

typedef struct {
  int creates;
  int initFilters;
  int pushes;
  int processes;
  int resets;
  int rrChecks;
  int pressureAverages;
  int clears;
  int frees;
  _TavrinMathLib* lastHandle; /* handle of the last logged call */
  size_t pushedCount;
  double pushedValues[8]; /* the first values of the last push */
  int pressureAverage;
  bool failNextCreate; /* createTavrinMathLib returns NULL once, as out of memory */
} CallLog;

static CallLog calls;

static void* LibraryFunction(const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (f == NULL) {
    fprintf(stderr, "the library has no %s\n", name);
    abort();
  }
  return f;
}

/* Looks the library's function up once; a data pointer becomes a function
 * pointer through memcpy, which ISO C allows. */
#define LIBRARY_FUNCTION(type, var, name) \
  static type var = NULL;                 \
  if (var == NULL) {                      \
    void* f_ = LibraryFunction(#name);    \
    memcpy(&var, &f_, sizeof var);        \
  }

typedef void (*HandleFn)(_TavrinMathLib*);

_TavrinMathLib* createTavrinMathLib(int samplingRate, int dataWindow, int nWinsForPressure) {
  typedef _TavrinMathLib* (*CreateFn)(int, int, int);
  LIBRARY_FUNCTION(CreateFn, create, createTavrinMathLib);
  ++calls.creates;
  if (calls.failNextCreate) {
    calls.failNextCreate = false;
    return NULL;
  }
  return create(samplingRate, dataWindow, nWinsForPressure);
}

void TavrinMathLibPushData(_TavrinMathLib* lib, const double* samples, size_t count) {
  typedef void (*PushFn)(_TavrinMathLib*, const double*, size_t);
  LIBRARY_FUNCTION(PushFn, push, TavrinMathLibPushData);
  ++calls.pushes;
  calls.lastHandle = lib;
  calls.pushedCount = count;
  for (size_t i = 0; i < count && i < sizeof calls.pushedValues / sizeof(double); ++i) {
    calls.pushedValues[i] = samples[i];
  }
  push(lib, samples, count);
}

void TavrinMathLibSetPressureAverage(_TavrinMathLib* lib, int n) {
  typedef void (*AverageFn)(_TavrinMathLib*, int);
  LIBRARY_FUNCTION(AverageFn, setAverage, TavrinMathLibSetPressureAverage);
  ++calls.pressureAverages;
  calls.lastHandle = lib;
  calls.pressureAverage = n;
  setAverage(lib, n);
}

#define LOGGED_HANDLE_CALL(name, counter)      \
  void name(_TavrinMathLib* lib) {             \
    LIBRARY_FUNCTION(HandleFn, forward, name); \
    ++calls.counter;                           \
    calls.lastHandle = lib;                    \
    forward(lib);                              \
  }

LOGGED_HANDLE_CALL(freeTavrinMathLib, frees)
LOGGED_HANDLE_CALL(TavrinMathLibInitFilter, initFilters)
LOGGED_HANDLE_CALL(TavrinMathLibProcessDataArr, processes)
LOGGED_HANDLE_CALL(TavrinMathLibResetDataProcess, resets)
LOGGED_HANDLE_CALL(TavrinMathLibSetRRchecked, rrChecks)
LOGGED_HANDLE_CALL(TavrinMathLibClearData, clears)

/* ---- Helpers -------------------------------------------------------------- */

enum { kRate = 250, kDataWindow = 1000, kHistogramLength = 10 };

static QVTavrinMath* NewAnalyser(void) {
  return [[QVTavrinMath alloc] initWithSamplingRate:kRate
                                      andDataWindow:kDataWindow
                                andNWinsForPressure:kHistogramLength];
}

/* The object's analyser handle, read through the runtime. */
static _TavrinMathLib* HandleOf(QVTavrinMath* math) {
  Ivar ivar = class_getInstanceVariable([QVTavrinMath class], "mathptr");
  _TavrinMathLib* handle = NULL;
  memcpy(&handle, (const char*)(void*)math + ivar_getOffset(ivar), sizeof handle);
  return handle;
}

static NSArray* NumbersFrom(const double* values, size_t count) {
  NSMutableArray* array = [NSMutableArray arrayWithCapacity:count];
  for (size_t i = 0; i < count; ++i) {
    [array addObject:[NSNumber numberWithDouble:values[i]]];
  }
  return array;
}

/* A stand-in for an array: answers count with any number and counts the
 * elements that are asked for. */
@interface CountingArray : NSObject {
 @public
  NSUInteger reportedCount;
  int elementReads;
}
@end

@implementation CountingArray
- (NSUInteger)count {
  return reportedCount;
}
- (id)objectAtIndex:(NSUInteger)index {
  (void)index;
  ++elementReads;
  return [NSNumber numberWithDouble:0.5];
}
@end

/* The samples of one recording, in millivolts. */
typedef struct {
  float* mv;
  size_t count;
} Record;

static Record ReadRecord(const char* name, size_t maxSamples) {
  Record record = {NULL, 0};
  char path[1024];
  snprintf(path, sizeof path, "%s/%s", TAVRIN_ECG_DATA_DIR, name);
  FILE* file = fopen(path, "rb");
  if (file == NULL) {
    fprintf(stderr,
            "cannot open the ECG recording %s: set TAVRIN_ECG_DATA_DIR to the folder "
            "of the recordings\n",
            path);
    return record;
  }
  record.mv = (float*)malloc(maxSamples * sizeof(float));
  if (record.mv != NULL) record.count = fread(record.mv, sizeof(float), maxSamples, file);
  fclose(file);
  return record;
}

/* ---- Runtime metadata ----------------------------------------------------- */

/* GNU BOOL is unsigned char; Apple's is bool on iOS and signed char on macOS. */
#if defined(__GNU_LIBOBJC__)
#  define BOOL_TYPE "C"
#elif defined(TARGET_OS_OSX) && TARGET_OS_OSX
#  define BOOL_TYPE "c"
#else
#  define BOOL_TYPE "B"
#endif

typedef struct {
  const char* selector;
  const char* types;
} MethodRow;

/* In the order of the class's method list. */
static const MethodRow kMethods[] = {
    {"initWithSamplingRate:andDataWindow:andNWinsForPressure:", "@28@0:8i16i20i24"},
    {"dealloc", "v16@0:8"},
    {"pushData:", "v24@0:8@16"},
    {"RR", "d16@0:8"},
    {"PressureIndex", "d16@0:8"},
    {"HR", "d16@0:8"},
    {"Moda", "d16@0:8"},
    {"AmplModa", "d16@0:8"},
    {"VariationDist", "d16@0:8"},
    {"initialSignalCorrupted", BOOL_TYPE "16@0:8"},
    {"resetDataProcess", "v16@0:8"},
    {"setRRchecked", "v16@0:8"},
    {"setPressureAverage:", "v20@0:8i16"},
    {"rrDetected", BOOL_TYPE "16@0:8"},
    {"clearData", "v16@0:8"},
};
enum { kMethodCount = sizeof kMethods / sizeof kMethods[0] };

static void TestClassMetadata(void) {
  Class cls = [QVTavrinMath class];
  CHECK(class_getSuperclass(cls) == [NSObject class]);

  unsigned int count = 0;
  Ivar* ivars = class_copyIvarList(cls, &count);
  CHECK(count == 1);
  if (count == 1) {
    CHECK_STR(ivar_getName(ivars[0]), "mathptr");
    CHECK_STR(ivar_getTypeEncoding(ivars[0]), "^{_TavrinMathLib=}");
  }
  free(ivars);

  /* Every method once, with its encoding. GCC's runtime keeps the compiled
   * order reversed (last defined first); Apple's sorts its lists once the
   * class is in use, so there the order is checked in the object file
   * (apple_metadata.txt). */
  Method* methods = class_copyMethodList(cls, &count);
  CHECK(count == kMethodCount);
  for (unsigned int i = 0; i < count && count == kMethodCount; ++i) {
    const char* selector = sel_getName(method_getName(methods[i]));
#if defined(__GNU_LIBOBJC__)
    CHECK_STR(selector, kMethods[kMethodCount - 1 - i].selector);
#endif
    const MethodRow* row = NULL;
    for (size_t r = 0; r < kMethodCount && row == NULL; ++r) {
      if (strcmp(kMethods[r].selector, selector) == 0) row = &kMethods[r];
    }
    CHECK(row != NULL);
    if (row != NULL) CHECK_STR(method_getTypeEncoding(methods[i]), row->types);
  }
  free(methods);

  Method* classMethods = class_copyMethodList(object_getClass(cls), &count);
  CHECK(count == 0);
  free(classMethods);
  Protocol** protocols = class_copyProtocolList(cls, &count);
  CHECK(count == 0);
  free(protocols);

#if !defined(__GNU_LIBOBJC__)
  /* GCC's runtime keeps no property list; Apple's does. */
  static const struct {
    const char* name;
    const char* attributes;
  } kProperties[] = {
      {"RR", "Td,R,N"},
      {"PressureIndex", "Td,R,N"},
      {"HR", "Td,R,N"},
      {"Moda", "Td,R,N"},
      {"AmplModa", "Td,R,N"},
      {"VariationDist", "Td,R,N"},
      {"rrDetected", "T" BOOL_TYPE ",R,N"},
  };
  const unsigned int propertyCount = sizeof kProperties / sizeof kProperties[0];
  objc_property_t* properties = class_copyPropertyList(cls, &count);
  CHECK(count == propertyCount);
  free(properties);
  for (unsigned int i = 0; i < propertyCount; ++i) {
    objc_property_t property = class_getProperty(cls, kProperties[i].name);
    CHECK(property != NULL);
    if (property != NULL) CHECK_STR(property_getAttributes(property), kProperties[i].attributes);
  }
#endif
}

/* ---- Objects without an analyser ------------------------------------------ */

static void CheckNullHandleResults(QVTavrinMath* math) {
  CHECK(math.RR == 0.0);
  CHECK(math.PressureIndex == 0.0);
  CHECK(math.HR == 0.0);
  CHECK(math.Moda == 0.0);
  CHECK(math.AmplModa == 0.0);
  CHECK(math.VariationDist == 0.0);
  CHECK([math initialSignalCorrupted] == YES);
  CHECK(math.rrDetected == NO);
}

static void TestPlainInitHoldsNoAnalyser(void) {
  const CallLog before = calls;
  QVTavrinMath* math = [[QVTavrinMath alloc] init];
  CHECK(math != nil);
  CHECK(HandleOf(math) == NULL);
  CheckNullHandleResults(math);

  const double samples[] = {0.5, -0.25, 1.0};
  [math pushData:NumbersFrom(samples, 3)];
  [math setPressureAverage:3];
  [math resetDataProcess];
  [math setRRchecked];
  [math clearData];
  CheckNullHandleResults(math);
  CHECK(calls.lastHandle == NULL);

  [math release];
  CHECK(calls.creates == before.creates);
  CHECK(calls.initFilters == before.initFilters);
  CHECK(calls.frees == before.frees);
}

static id InitGivingNil(id self, SEL cmd) {
  (void)cmd;
  [self release];
  return nil;
}

static void TestFailedInitialisersCreateNothing(void) {
  /* The superclass's init fails. */
  Method init = class_getInstanceMethod([NSObject class], @selector(init));
  IMP original = method_setImplementation(init, (IMP)InitGivingNil);
  CallLog before = calls;
  QVTavrinMath* math = NewAnalyser();
  method_setImplementation(init, original);
  CHECK(math == nil);
  CHECK(calls.creates == before.creates);
  CHECK(calls.frees == before.frees);

  /* The analyser cannot be created: the object is released, not returned
   * without one. */
  calls.failNextCreate = true;
  before = calls;
  math = NewAnalyser();
  CHECK(math == nil);
  CHECK(calls.creates == before.creates + 1);
  CHECK(calls.initFilters == before.initFilters);
  CHECK(calls.frees == before.frees);
  calls.failNextCreate = false;
}

/* ---- Lifecycle and forwarding --------------------------------------------- */

static void TestInitialiserAndReleaseFreeOnce(void) {
  CallLog before = calls;
  QVTavrinMath* math = NewAnalyser();
  CHECK(math != nil);
  _TavrinMathLib* handle = HandleOf(math);
  CHECK(handle != NULL);
  CHECK(calls.creates == before.creates + 1);
  CHECK(calls.initFilters == before.initFilters + 1);
  CHECK(calls.lastHandle == handle);
  CHECK([math initialSignalCorrupted] == NO);
  CHECK(math.rrDetected == NO);

  before = calls;
  [math release];
  CHECK(calls.frees == before.frees + 1);
  CHECK(calls.lastHandle == handle);

  /* Clearing ends the analyser's use; the release still frees it, once. */
  math = NewAnalyser();
  handle = HandleOf(math);
  [math clearData];
  before = calls;
  [math release];
  CHECK(calls.clears == before.clears);
  CHECK(calls.frees == before.frees + 1);
  CHECK(calls.lastHandle == handle);
}

typedef struct {
  const char* name;
  void (*send)(QVTavrinMath*);
  size_t counter; /* offset of the CallLog counter that the message must raise */
} ForwardRow;

static void SendReset(QVTavrinMath* m) { [m resetDataProcess]; }
static void SendRRchecked(QVTavrinMath* m) { [m setRRchecked]; }
static void SendClear(QVTavrinMath* m) { [m clearData]; }
static void SendPressureAverage(QVTavrinMath* m) { [m setPressureAverage:4]; }

static const ForwardRow kForwards[] = {
    {"resetDataProcess", SendReset, offsetof(CallLog, resets)},
    {"setRRchecked", SendRRchecked, offsetof(CallLog, rrChecks)},
    {"setPressureAverage:", SendPressureAverage, offsetof(CallLog, pressureAverages)},
    {"clearData", SendClear, offsetof(CallLog, clears)},
};

static int Counter(const CallLog* log, size_t offset) {
  int value;
  memcpy(&value, (const char*)log + offset, sizeof value);
  return value;
}

static int CallsLogged(const CallLog* log) {
  int total = 0;
  for (size_t offset = offsetof(CallLog, creates); offset <= offsetof(CallLog, frees);
       offset += sizeof(int)) {
    total += Counter(log, offset);
  }
  return total;
}

static void TestMethodsForwardOneCallEach(void) {
  for (size_t i = 0; i < sizeof kForwards / sizeof kForwards[0]; ++i) {
    const ForwardRow* row = &kForwards[i];
    QVTavrinMath* math = NewAnalyser();
    const CallLog before = calls;
    row->send(math);
    if (Counter(&calls, row->counter) != Counter(&before, row->counter) + 1 ||
        CallsLogged(&calls) != CallsLogged(&before) + 1 || calls.lastHandle != HandleOf(math)) {
      fprintf(stderr, "%s: not exactly one call with the object's handle\n", row->name);
      ++failedChecks;
    }
    [math release];
  }
  CHECK(calls.pressureAverage == 4);
}

/* ---- pushData: ------------------------------------------------------------ */

static void TestPushPassesValuesUnscaled(void) {
  QVTavrinMath* math = NewAnalyser();
  /* Any object that answers doubleValue is a sample. */
  NSArray* samples = [NSArray arrayWithObjects:[NSNumber numberWithDouble:0.5], @"0.25",
                                               [NSNumber numberWithDouble:-1.5e-3],
                                               [NSNumber numberWithInt:2], nil];
  const CallLog before = calls;
  [math pushData:samples];
  CHECK(calls.pushes == before.pushes + 1);
  CHECK(calls.processes == before.processes + 1);
  CHECK(CallsLogged(&calls) == CallsLogged(&before) + 2);
  CHECK(calls.lastHandle == HandleOf(math));
  CHECK(calls.pushedCount == 4);
  CHECK(calls.pushedValues[0] == 0.5);
  CHECK(calls.pushedValues[1] == 0.25);
  CHECK(calls.pushedValues[2] == -1.5e-3);
  CHECK(calls.pushedValues[3] == 2.0);
  CHECK([samples count] == 4);
  [math release];
}

static void TestPushWithoutSamplesDoesNothing(void) {
  QVTavrinMath* math = NewAnalyser();
  const CallLog before = calls;
  [math pushData:[NSArray array]];
  [math pushData:nil];
  CHECK(CallsLogged(&calls) == CallsLogged(&before));
  [math release];
}

/* Counts that do not fit a signed 32-bit int, including those whose low 32
 * bits would make a small positive count. */
static void TestPushRefusesCountsBeyondInt32(void) {
  static const unsigned long long kCounts[] = {0x80000000ull, 0xFFFFFFFFull, 0x100000000ull,
                                               0x100000005ull, 0xFFFFFFFFFFFFFFFFull};
  QVTavrinMath* math = NewAnalyser();
  for (size_t i = 0; i < sizeof kCounts / sizeof kCounts[0]; ++i) {
    if (kCounts[i] > (unsigned long long)NSUIntegerMax) continue;
    CountingArray* array = [[CountingArray alloc] init];
    array->reportedCount = (NSUInteger)kCounts[i];
    const CallLog before = calls;
    [math pushData:(NSArray*)array];
    if (CallsLogged(&calls) != CallsLogged(&before) || array->elementReads != 0) {
      fprintf(stderr, "count %llx: pushed or read\n", kCounts[i]);
      ++failedChecks;
    }
    [array release];
  }
  [math release];
}

static void TestPushOfAnElementWithoutValueRaises(void) {
  QVTavrinMath* math = NewAnalyser();
  NSObject* notANumber = [[NSObject alloc] init];
  NSArray* samples = [NSArray arrayWithObjects:[NSNumber numberWithDouble:0.5], notANumber, nil];
  const CallLog before = calls;
  bool raised = false;
  @try {
    [math pushData:samples];
  } @catch (NSException* e) {
    (void)e;
    raised = true;
  }
  CHECK(raised);
  CHECK(CallsLogged(&calls) == CallsLogged(&before));
  [notANumber release];
  [math release];
}

/* ---- The object against a C host over a real recording -------------------- */

typedef struct {
  const char* name;
  bool objectSetsAverage;
  int objectAverage;
  bool hostSetsAverage;
  int hostAverage;
} AverageCase;

/* setPressureAverage: with 0 or a negative count changes nothing. */
static const AverageCase kAverageCases[] = {
    {"default averaging", false, 0, false, 0},
    {"average 0 ignored", true, 0, false, 0},
    {"average -4 ignored", true, -4, false, 0},
    {"average 1", true, 1, true, 1},
};

/* Block sizes cycle through these, from single samples to several hops. */
static const size_t kBlockSizes[] = {1, 7, 24, 25, 26, 60, 250, 333, 1000, 3};

static int CompareResults(QVTavrinMath* math, _TavrinMathLib* host) {
  const double object[] = {math.RR,   math.PressureIndex, math.HR,
                           math.Moda, math.AmplModa,      math.VariationDist};
  const double c[] = {TavrinMathLibGetRR(host),       TavrinMathLibGetPressureIndex(host),
                      TavrinMathLibGetHR(host),       TavrinMathLibGetModa(host),
                      TavrinMathLibGetAmplModa(host), TavrinMathLibGetVariationDist(host)};
  int differences = 0;
  for (size_t i = 0; i < sizeof c / sizeof c[0]; ++i) differences += !SameBits(object[i], c[i]);
  differences +=
      ([math initialSignalCorrupted] == YES) != TavrinMathLibInitialSignalCorrupted(host);
  differences += (math.rrDetected == YES) != TavrinMathLibRRdetected(host);
  return differences;
}

/* Returns the sum of the stress indices seen after each block. */
static double RunAgainstHost(const AverageCase* average, const Record* record) {
  QVTavrinMath* math = NewAnalyser();
  _TavrinMathLib* host = createTavrinMathLib(kRate, kDataWindow, kHistogramLength);
  TavrinMathLibInitFilter(host);
  if (average->objectSetsAverage) [math setPressureAverage:average->objectAverage];
  if (average->hostSetsAverage) TavrinMathLibSetPressureAverage(host, average->hostAverage);

  double* volts = (double*)malloc(1000 * sizeof(double));
  int blocks = 0, mismatches = 0, miscounts = 0, beats = 0;
  double pressureSum = 0.0;
  for (size_t pos = 0; pos < record->count; ++blocks) {
    size_t n = kBlockSizes[blocks % (sizeof kBlockSizes / sizeof kBlockSizes[0])];
    if (n > record->count - pos) n = record->count - pos;
    for (size_t i = 0; i < n; ++i) volts[i] = (double)record->mv[pos + i] / 1000.0;
    pos += n;

    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSArray* samples = NumbersFrom(volts, n);
    const CallLog before = calls;
    [math pushData:samples];
    /* Samples short of a whole hop stay pending across empty pushes. */
    [math pushData:[NSArray array]];
    [math pushData:nil];
    miscounts += calls.pushes != before.pushes + 1 || calls.processes != before.processes + 1 ||
                 CallsLogged(&calls) != CallsLogged(&before) + 2;
    [pool drain];

    TavrinMathLibPushData(host, volts, n);
    TavrinMathLibProcessDataArr(host);
    mismatches += CompareResults(math, host);

    if (TavrinMathLibRRdetected(host)) {
      ++beats;
      [math setRRchecked];
      TavrinMathLibSetRRchecked(host);
    }
    pressureSum += TavrinMathLibGetPressureIndex(host);
    if (blocks == 150) {
      [math resetDataProcess];
      TavrinMathLibResetDataProcess(host);
    }
  }
  free(volts);

  if (mismatches != 0 || miscounts != 0) {
    fprintf(stderr,
            "%s: %d results differ from the C host, %d pushes not one push and one "
            "processing call\n",
            average->name, mismatches, miscounts);
    ++failedChecks;
  }
  /* The comparison means something only if beats and stress indices came
   * (blocks that brought a new beat: one flag for all beats of a block). */
  CHECK(beats > 20);
  CHECK(pressureSum > 0.0);
  [math release];
  freeTavrinMathLib(host);
  return pressureSum;
}

static void TestResultsMatchCHost(void) {
  /* Two minutes of MIT-BIH record 100 at 250 Hz. */
  Record record = ReadRecord("mitdb100_250hz.f32", 120 * kRate);
  CHECK(record.count == 120 * kRate);
  enum { kCases = sizeof kAverageCases / sizeof kAverageCases[0] };
  if (record.count == 120 * kRate) {
    double pressureSums[kCases];
    for (size_t i = 0; i < kCases; ++i)
      pressureSums[i] = RunAgainstHost(&kAverageCases[i], &record);
    /* The averaging count shows in the stress index, so the ignored counts
     * above were seen to change nothing. */
    CHECK(pressureSums[kCases - 1] != pressureSums[0]);
  }
  free(record.mv);
}

/* ---- Runner ----------------------------------------------------------------- */

typedef struct {
  const char* name;
  void (*run)(void);
} TestCase;

static const TestCase kTests[] = {
    {"ClassMetadata", TestClassMetadata},
    {"PlainInitHoldsNoAnalyser", TestPlainInitHoldsNoAnalyser},
    {"FailedInitialisersCreateNothing", TestFailedInitialisersCreateNothing},
    {"InitialiserAndReleaseFreeOnce", TestInitialiserAndReleaseFreeOnce},
    {"MethodsForwardOneCallEach", TestMethodsForwardOneCallEach},
    {"PushPassesValuesUnscaled", TestPushPassesValuesUnscaled},
    {"PushWithoutSamplesDoesNothing", TestPushWithoutSamplesDoesNothing},
    {"PushRefusesCountsBeyondInt32", TestPushRefusesCountsBeyondInt32},
    {"PushOfAnElementWithoutValueRaises", TestPushOfAnElementWithoutValueRaises},
    {"ResultsMatchCHost", TestResultsMatchCHost},
};

int main(int argc, char** argv) {
  const char* only = argc > 1 ? argv[1] : NULL;
  int passed = 0, failed = 0;
  for (size_t i = 0; i < sizeof kTests / sizeof kTests[0]; ++i) {
    if (only != NULL && strcmp(only, kTests[i].name) != 0) continue;
    const int failuresBefore = failedChecks;
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    kTests[i].run();
    [pool drain];
    const bool ok = failedChecks == failuresBefore;
    printf("[%s] %s\n", ok ? "  OK  " : "FAILED", kTests[i].name);
    ok ? ++passed : ++failed;
  }
  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 && passed > 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
