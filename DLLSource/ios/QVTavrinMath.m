#import "QVTavrinMath.h"

#include <stdint.h>
#include <stdlib.h>

/* The same source builds with automatic reference counting (Apple) and with
 * manual reference counting (GCC and the GNU runtime). */
#ifndef __has_feature
#  define __has_feature(x) 0
#endif

@implementation QVTavrinMath

- (id)initWithSamplingRate:(int)samplingRate
             andDataWindow:(int)dataWindow
       andNWinsForPressure:(int)nWinsForPressure {
  self = [super init];
  if (self == nil) {
    return nil;
  }
  mathptr = createTavrinMathLib(samplingRate, dataWindow, nWinsForPressure);
  if (mathptr == NULL) {
    /* Out of memory: no object without its analyser. */
#if !__has_feature(objc_arc)
    [self release];
#endif
    return nil;
  }
  TavrinMathLibInitFilter(mathptr);
  return self;
}

- (void)dealloc {
  if (mathptr != NULL) {
    freeTavrinMathLib(mathptr);
    mathptr = NULL;
  }
#if !__has_feature(objc_arc)
  [super dealloc];
#endif
}

- (void)pushData:(NSArray*)samples {
  /* The samples are counted in an int (the C function takes a size_t). A
   * larger array is not pushed rather than cut to its low 32 bits. */
  const NSUInteger count = [samples count];
  if (count == 0 || count > (NSUInteger)INT32_MAX) {
    return;
  }
  const int n = (int)count;
  double* volts = (double*)malloc((size_t)n * sizeof(double));
  if (volts == NULL) {
    return;
  }
  @try {
    for (int i = 0; i < n; ++i) {
      volts[i] = [[samples objectAtIndex:(NSUInteger)i] doubleValue];
    }
    TavrinMathLibPushData(mathptr, volts, (size_t)n);
    TavrinMathLibProcessDataArr(mathptr);
  } @finally {
    /* An element that does not answer doubleValue raises; the copy goes. */
    free(volts);
  }
}

- (double)RR {
  return TavrinMathLibGetRR(mathptr);
}

- (double)PressureIndex {
  return TavrinMathLibGetPressureIndex(mathptr);
}

- (double)HR {
  return TavrinMathLibGetHR(mathptr);
}

- (double)Moda {
  return TavrinMathLibGetModa(mathptr);
}

- (double)AmplModa {
  return TavrinMathLibGetAmplModa(mathptr);
}

- (double)VariationDist {
  return TavrinMathLibGetVariationDist(mathptr);
}

- (BOOL)initialSignalCorrupted {
  return TavrinMathLibInitialSignalCorrupted(mathptr) ? YES : NO;
}

- (void)resetDataProcess {
  TavrinMathLibResetDataProcess(mathptr);
}

- (void)setRRchecked {
  TavrinMathLibSetRRchecked(mathptr);
}

- (void)setPressureAverage:(int)n {
  TavrinMathLibSetPressureAverage(mathptr, n);
}

- (BOOL)rrDetected {
  return TavrinMathLibRRdetected(mathptr) ? YES : NO;
}

- (void)clearData {
  TavrinMathLibClearData(mathptr);
}

@end
