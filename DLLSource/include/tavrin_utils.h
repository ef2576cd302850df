/*
 * tavrin_utils: IIR filters and a streaming ECG rhythm analyser behind a flat
 * C interface.
 *
 * Filters
 *   A filter is a gain followed by a cascade of first- and second-order
 *   direct-form-II sections. It is built from a coefficient text (below) or
 *   from the embedded catalogue of 151 Butterworth designs, and filters one
 *   double at a time or an array in place. Filter lists chain filters: a
 *   sample passes through them in the order they were added.
 *
 * Error flag
 *   Every filter, list and catalogue function takes a trailing `bool* error`.
 *   It is cleared on entry and set when the call failed; a failed call
 *   returns 0.0, NULL or 0 (or nothing). A NULL flag pointer is accepted: the
 *   call then has nowhere to report. No exception ever leaves the library.
 *
 * Ownership
 *   Every create function has its delete (or free) function; delete and free
 *   accept NULL. Arrays passed in are read (or filtered in place) during the
 *   call and never kept. A list stores its own copies of the filters added to
 *   it: the caller still owns and deletes the filter it added.
 *
 * Threads
 *   The library starts no thread. A handle is used by one thread at a time;
 *   separate handles share nothing (the catalogue functions may run on any
 *   number of threads at once).
 *
 * Units (analyser)
 *   Samples are pushed in volts. RR interval in milliseconds, heart rate in
 *   beats per minute, mode and variation range in seconds, amplitude of the
 *   mode in percent; the last R-peak index counts samples.
 *
 * Coefficient text
 *   "K = <gain>" on one line, then numbered terms. Each term is a header line
 *   "Term <n>:" followed by a numerator line and a denominator line of two
 *   (first-order section) or three (second-order section) comma-separated
 *   numbers, leading coefficient first. Lines end in LF or CR LF; blank lines
 *   between terms are optional. Example (a first- then a second-order term):
 *
 *     K = .9875121748695907
 *
 *     Term 1:
 *     1, -1
 *     1, -.9875119299073143
 *
 *     Term 2:
 *     1, -2., 1
 *     1, -1.987355494206334, .9875124198318671
 */
#ifndef TAVRIN_UTILS_H
#define TAVRIN_UTILS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#define TAVRIN_UTILS_VERSION_MAJOR 1
#define TAVRIN_UTILS_VERSION_MINOR 0
#define TAVRIN_UTILS_VERSION_PATCH 0

#if defined(_WIN32)
#  define TAVRIN_CALL __cdecl
#  if defined(TAVRIN_BUILDING_LIBRARY)
#    define TAVRIN_API __declspec(dllexport)
#  else
#    define TAVRIN_API __declspec(dllimport)
#  endif
#else
#  define TAVRIN_CALL
#  define TAVRIN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
namespace Filters {
class ITFilter;
class ITFiltersList;
}  // namespace Filters
typedef Filters::ITFilter TFilterHandle;
typedef Filters::ITFiltersList TFilterListHandle;
extern "C" {
#else
typedef struct TFilterHandle TFilterHandle;
typedef struct TFilterListHandle TFilterListHandle;
#endif

/* The analyser handle: declared, never defined. */
typedef struct _TavrinMathLib _TavrinMathLib;

/* Kinds of catalogue designs (values of _FilterParam.kind). */
enum FilterType { HighPass = 0, LowPass = 1, BandStop = 2, BandPass = 3 };

/* Names a catalogue design. Layout, the same in every build of the library:
 * kind at offset 0 (one byte), samplingRate at 4, frequency at 8; size 16.
 * frequency is the cut-off (high-/low-pass) or the frequency in the design's
 * name (band-stop/band-pass). */
typedef struct _FilterParam {
  uint8_t kind;
  int32_t samplingRate;
  double frequency;
} _FilterParam;

/* ---- Filters ------------------------------------------------------------ */

/* Creates a filter from a coefficient text. The filter keeps its own copy of
 * the text; copies that lists make of it are rebuilt from that copy.
 * Release with delete_TFilter.
 * Error flag: set, and NULL returned, when text is NULL or memory runs out. */
TAVRIN_API TFilterHandle* TAVRIN_CALL create_custom_TFilter(char* text, bool* error);

/* Creates the catalogue filter named by kind, sampling rate and frequency
 * (any record of get_preinstalled_filter_list, for example). The filter
 * refers to the catalogue's own text, which lives as long as the library.
 * Release with delete_TFilter.
 * Error flag: set, and NULL returned, when the catalogue has no such design
 * (also for a frequency that is NaN, infinite or beyond the range of int). */
TAVRIN_API TFilterHandle* TAVRIN_CALL create_TFilter_by_param(_FilterParam param, bool* error);

/* Filters one value and returns the output; advances the filter's state.
 * Error flag: set, and 0.0 returned, for a NULL filter. */
TAVRIN_API double TAVRIN_CALL TFilter_Filter(TFilterHandle* filter, double value, bool* error);

/* Filters values[0..count-1] in place, in order; count <= 0 does nothing.
 * Error flag: set for a NULL filter, or a NULL array with count > 0. */
TAVRIN_API void TAVRIN_CALL TFilter_Filter_array(TFilterHandle* filter, double* values, int count,
                                                 bool* error);

/* Sets the filter's delay states to zero; gain and coefficients stay.
 * Error flag: set for a NULL filter. */
TAVRIN_API void TAVRIN_CALL TFilter_Reset(TFilterHandle* filter, bool* error);

/* Makes the filter a pass-through (gain 1, no sections) until the next
 * TFilter_SetParams. Error flag: set for a NULL filter. */
TAVRIN_API void TAVRIN_CALL TFilter_ClearParams(TFilterHandle* filter, bool* error);

/* Replaces gain and sections by those of text (read during the call only),
 * starting from zero state. Copies made later by lists still use the text the
 * filter was created from.
 * Error flag: set, and the filter left unchanged, for a NULL filter or text. */
TAVRIN_API void TAVRIN_CALL TFilter_SetParams(TFilterHandle* filter, char* text, bool* error);

/* Returns the filter's identifier, 1000 to 9999 (not unique).
 * Error flag: set, and 0 returned, for a NULL filter. */
TAVRIN_API int TAVRIN_CALL getID_TFilter(TFilterHandle* filter, bool* error);

/* Destroys a filter; NULL is accepted. Clears the flag and cannot fail. */
TAVRIN_API void TAVRIN_CALL delete_TFilter(TFilterHandle* filter, bool* error);

/* ---- Filter lists ------------------------------------------------------- */

/* Creates an empty filter list. Release with delete_TFilterList.
 * Error flag: set, and NULL returned, when memory runs out. */
TAVRIN_API TFilterListHandle* TAVRIN_CALL create_TFilterList(bool* error);

/* Appends the list's own copy of filter, rebuilt from the text the filter was
 * created from, with zero state and a new identifier. The caller keeps
 * ownership of filter. Error flag: set, and the list unchanged, for a NULL
 * list or filter, or when memory runs out. */
TAVRIN_API void TAVRIN_CALL TFilterList_AddFilter(TFilterListHandle* list, TFilterHandle* filter,
                                                  bool* error);

/* Passes one value through every filter of the list, in order.
 * Error flag: set, and 0.0 returned, for a NULL list. */
TAVRIN_API double TAVRIN_CALL TFilterList_Filter(TFilterListHandle* list, double value,
                                                 bool* error);

/* Passes values[0..count-1] through the list in place, each value through the
 * whole chain before the next; count <= 0 does nothing.
 * Error flag: set for a NULL list, or a NULL array with count > 0. */
TAVRIN_API void TAVRIN_CALL TFilterList_Filter_array(TFilterListHandle* list, double* values,
                                                     int count, bool* error);

/* Resets every filter of the list. Error flag: set for a NULL list. */
TAVRIN_API void TAVRIN_CALL TFilterList_Reset(TFilterListHandle* list, bool* error);

/* Destroys every filter of the list, leaving it empty.
 * Error flag: set for a NULL list. */
TAVRIN_API void TAVRIN_CALL TFilter_List_ClearFilters(TFilterListHandle* list, bool* error);

/* Destroys the last filter of the list whose identifier is id; nothing when
 * none matches. Error flag: set for a NULL list. */
TAVRIN_API void TAVRIN_CALL TFilterList_Delete_TFilter(TFilterListHandle* list, int id,
                                                       bool* error);

/* Destroys a list and every filter in it; NULL is accepted. Clears the flag
 * and cannot fail. */
TAVRIN_API void TAVRIN_CALL delete_TFilterList(TFilterListHandle* list, bool* error);

/* ---- Catalogue ---------------------------------------------------------- */

/* Writes the number of catalogue designs (151) to *count.
 * Error flag: set, and nothing written, for a NULL count. */
TAVRIN_API void TAVRIN_CALL get_preinstalled_filter_count(int* count, bool* error);

/* Writes one record per catalogue design, in name order, to list, which must
 * hold get_preinstalled_filter_count() records.
 * Error flag: set, and nothing written, for a NULL list. */
TAVRIN_API void TAVRIN_CALL get_preinstalled_filter_list(_FilterParam* list, bool* error);

/* ---- Analyser ----------------------------------------------------------- */

/* Creates an analyser. samplingRate: 250, 500 or 1000 Hz (any other rate
 * gives an inert analyser). dataWindow: position (samples) of the first
 * processing step, at most 6 * samplingRate and a whole number of hops
 * (samplingRate / 10) below it. nWinsForPressure: RR intervals in the
 * histogram. Returns NULL only when memory runs out. Release with
 * freeTavrinMathLib. */
TAVRIN_API _TavrinMathLib* TAVRIN_CALL createTavrinMathLib(int samplingRate, int dataWindow,
                                                           int nWinsForPressure);

/* Builds the analyser's band-pass and band-stop filters. Call once after
 * creation, before the first processing call. If they cannot be built
 * (memory exhausted) the analyser processes nothing and raises the
 * corrupted-start flag; a later set-up or reset tries again. */
TAVRIN_API void TAVRIN_CALL TavrinMathLibInitFilter(_TavrinMathLib* lib);

/* Copies count samples (volts) into the analyser. A NULL handle or samples,
 * or a count of 0, does nothing. Process after every push.
 * The results depend only on the samples, however the host splits them: as
 * long as each push is processed and holds fewer than 15000 -
 * samplingRate / 10 samples (at most 14974, 14949 and 14899 at 250, 500 and
 * 1000 Hz), every result and both flags after every process call are, bit
 * for bit, what pushing the same samples one at a time, each processed,
 * gives after the same sample. Several pushes before one process call give
 * the same, as long as together they stay below that limit. More than that
 * may overflow the buffer (room for 30000 samples): before training the
 * oldest samples are then dropped and training runs on the newest, without a
 * restart; after training the analyser restarts detection on the newest
 * samples (see TavrinMathLibInitialSignalCorrupted). */
TAVRIN_API void TAVRIN_CALL TavrinMathLibPushData(_TavrinMathLib* lib, const double* samples,
                                                  size_t count);

/* Runs one processing step for every whole hop (a tenth of a second) pushed
 * since the last one. */
TAVRIN_API void TAVRIN_CALL TavrinMathLibProcessDataArr(_TavrinMathLib* lib);

/* True when a new beat was accepted since the last TavrinMathLibSetRRchecked;
 * the getters then hold the values of the last accepted beat. */
TAVRIN_API bool TAVRIN_CALL TavrinMathLibRRdetected(_TavrinMathLib* lib);

/* Lowers the new-beat flag. */
TAVRIN_API void TAVRIN_CALL TavrinMathLibSetRRchecked(_TavrinMathLib* lib);

/* Last RR interval, milliseconds (0.0 for NULL). */
TAVRIN_API double TAVRIN_CALL TavrinMathLibGetRR(_TavrinMathLib* lib);

/* Heart rate, beats per minute (0.0 for NULL). */
TAVRIN_API double TAVRIN_CALL TavrinMathLibGetHR(_TavrinMathLib* lib);

/* Sample index of the last R peak, a whole number (0.0 for NULL), counted
 * from the first sample pushed after creation, the host's reset or the last
 * restart. */
TAVRIN_API double TAVRIN_CALL TavrinMathGetLastRpeakIndex(_TavrinMathLib* lib);

/* Mode of the RR histogram, seconds (0.0 for NULL). */
TAVRIN_API double TAVRIN_CALL TavrinMathLibGetModa(_TavrinMathLib* lib);

/* Amplitude of the mode, percent (0.0 for NULL). */
TAVRIN_API double TAVRIN_CALL TavrinMathLibGetAmplModa(_TavrinMathLib* lib);

/* Variation range of the RR intervals, seconds (0.0 for NULL). */
TAVRIN_API double TAVRIN_CALL TavrinMathLibGetVariationDist(_TavrinMathLib* lib);

/* Stress index, averaged over its last values (0.0 for NULL). */
TAVRIN_API double TAVRIN_CALL TavrinMathLibGetPressureIndex(_TavrinMathLib* lib);

/* Sets how many stress-index values are averaged; n below 1 is ignored. */
TAVRIN_API void TAVRIN_CALL TavrinMathLibSetPressureAverage(_TavrinMathLib* lib, int n);

/* True after the analyser restarted detection on its own (too few reference
 * peaks, a push beyond the buffer's room, or a sample that is not finite or
 * so large that the filtered signal overflows) or could not build its
 * filters, until the host's reset; true for NULL. A restart in a processing
 * step drops the samples up to the one whose arrival let the step run; the
 * samples pushed after that one are the first of the new start, just as if
 * they had been pushed one at a time. */
TAVRIN_API bool TAVRIN_CALL TavrinMathLibInitialSignalCorrupted(_TavrinMathLib* lib);

/* The host's reset: drops the buffered samples and starts training again with
 * fresh filters. The RR interval, heart rate and histogram values stay
 * readable; the last R-peak index reads 0 until the next beat. Lowers both
 * flags. */
TAVRIN_API void TAVRIN_CALL TavrinMathLibResetDataProcess(_TavrinMathLib* lib);

/* Releases the analyser's filters and buffers. Ends its use: afterwards only
 * freeTavrinMathLib is expected. Other calls stay harmless and read nothing
 * that was released: the results keep their values, processing runs no step
 * until filters are set up again, and then starts over with training on the
 * samples pushed after the clearing (the RR histogram is not computed any
 * more). */
TAVRIN_API void TAVRIN_CALL TavrinMathLibClearData(_TavrinMathLib* lib);

/* Destroys the analyser; NULL is accepted. */
TAVRIN_API void TAVRIN_CALL freeTavrinMathLib(_TavrinMathLib* lib);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif /* TAVRIN_UTILS_H */
