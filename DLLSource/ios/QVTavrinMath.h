/*
 * QVTavrinMath: one ECG rhythm analyser behind message sends.
 *
 * The initialiser creates the analyser and builds its filters; pushData:
 * pushes one block of samples (volts, any objects that answer doubleValue)
 * and processes every whole hop it completes. After each push read
 * rrDetected: when it is YES the properties hold the values of the last
 * accepted beat, and setRRchecked lowers the flag. Units as in
 * tavrin_utils.h: RR in milliseconds, HR in beats per minute, Moda and
 * VariationDist in seconds, AmplModa in percent.
 *
 * One object is driven from one thread at a time. An object made with the
 * plain init holds no analyser: its getters return 0.0 (YES for
 * initialSignalCorrupted, NO for rrDetected) and its other methods do nothing.
 */
#import <Foundation/Foundation.h>

#include "tavrin_utils.h"

@interface QVTavrinMath : NSObject {
  _TavrinMathLib* mathptr;
}

/* Last RR interval, milliseconds. */
@property(nonatomic, readonly) double RR;
/* Stress index, averaged over its last values. */
@property(nonatomic, readonly) double PressureIndex;
/* Heart rate, beats per minute. */
@property(nonatomic, readonly) double HR;
/* Mode of the RR histogram, seconds. */
@property(nonatomic, readonly) double Moda;
/* Amplitude of the mode, percent. */
@property(nonatomic, readonly) double AmplModa;
/* Variation range of the RR intervals, seconds. */
@property(nonatomic, readonly) double VariationDist;
/* YES once a new beat was accepted, until setRRchecked. */
@property(nonatomic, readonly) BOOL rrDetected;

/* samplingRate: 250, 500 or 1000 Hz; dataWindow and nWinsForPressure as for
 * createTavrinMathLib. Returns nil when the analyser cannot be created. */
- (id)initWithSamplingRate:(int)samplingRate
             andDataWindow:(int)dataWindow
       andNWinsForPressure:(int)nWinsForPressure;

/* Pushes the array's elements (volts) and runs one processing call. An empty
 * or nil array does nothing; so does one of more than 2^31 - 1 elements. */
- (void)pushData:(NSArray*)samples;

/* YES after the analyser restarted detection on its own. */
- (BOOL)initialSignalCorrupted;

/* Drops the buffered samples and starts training again; the last results
 * stay readable. */
- (void)resetDataProcess;

/* Lowers the new-beat flag. */
- (void)setRRchecked;

/* How many stress-index values are averaged; n below 1 is ignored. */
- (void)setPressureAverage:(int)n;

/* Releases the analyser's filters and buffers; afterwards the object is only
 * released. */
- (void)clearData;

@end
