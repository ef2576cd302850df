/*
 * Exposes filters and filter lists to C hosts through opaque handles. Every function except the
 * two deletes runs inside guarded, which clears *error, sets it if anything throws, and returns a
 * neutral null, 0 or 0.0. require and requireArray turn null handles and arrays into such throws.
 * The create functions release ownership to the caller, who returns each handle through its
 * matching delete function.
 */
#include "filters/filters.h"

#include "filters/filters_main.h"
#include "filters/preinstalled.h"

using Filters::Impl::guarded;
using Filters::Impl::require;
using Filters::Impl::requireArray;

extern "C" {

// ---- Filters ----------------------------------------------------------------

TFilterHandle* create_custom_TFilter(char* text, bool* error) {
  // If construction throws, release is never reached, so nothing leaks and the caller gets null
  // with the flag set.
  return guarded(error, static_cast<TFilterHandle*>(nullptr),
                 [&] { return Filters::create_filter(text).release(); });
}

double TFilter_Filter(TFilterHandle* filter, double value, bool* error) {
  return guarded(error, 0.0, [&] { return require(filter)->Filter(value); });
}

void TFilter_Filter_array(TFilterHandle* filter, double* values, int count, bool* error) {
  guarded(error, [&] {
    // A null array passes only when count is zero or less, and then the filter does nothing.
    requireArray(values, count);
    require(filter)->Filter(values, count);
  });
}

void TFilter_Reset(TFilterHandle* filter, bool* error) {
  guarded(error, [&] { require(filter)->Reset(); });
}

void TFilter_ClearParams(TFilterHandle* filter, bool* error) {
  guarded(error, [&] { require(filter)->ClearParams(); });
}

void TFilter_SetParams(TFilterHandle* filter, char* text, bool* error) {
  guarded(error, [&] { require(filter)->SetParams(text); });
}

int getID_TFilter(TFilterHandle* filter, bool* error) {
  return guarded(error, 0, [&] { return require(filter)->getID(); });
}

void delete_TFilter(TFilterHandle* filter, bool* error) {
  // Bypasses guarded, so the flag is always cleared. Deleting a null pointer does nothing, so a
  // null handle is not reported.
  if (error) *error = false;
  delete filter;
}

// ---- Filter lists -----------------------------------------------------------

TFilterListHandle* create_TFilterList(bool* error) {
  return guarded(error, static_cast<TFilterListHandle*>(nullptr),
                 [&] { return Filters::create_filters_list().release(); });
}

void TFilterList_AddFilter(TFilterListHandle* list, TFilterHandle* filter, bool* error) {
  // The list appends its own copy, so the caller still owns filter and deletes it separately.
  guarded(error, [&] { require(list)->AddFilter(require(filter)); });
}

double TFilterList_Filter(TFilterListHandle* list, double value, bool* error) {
  return guarded(error, 0.0, [&] { return require(list)->Filter(value); });
}

void TFilterList_Filter_array(TFilterListHandle* list, double* values, int count, bool* error) {
  guarded(error, [&] {
    requireArray(values, count);
    require(list)->Filter(values, count);
  });
}

void TFilterList_Reset(TFilterListHandle* list, bool* error) {
  guarded(error, [&] { require(list)->Reset(); });
}

void TFilter_List_ClearFilters(TFilterListHandle* list, bool* error) {
  guarded(error, [&] { require(list)->ClearFilters(); });
}

// Removes the last filter whose getID matches id.
void TFilterList_Delete_TFilter(TFilterListHandle* list, int id, bool* error) {
  guarded(error, [&] { require(list)->DeleteFilter(id); });
}

void delete_TFilterList(TFilterListHandle* list, bool* error) {
  if (error) *error = false;
  delete list;
}

// ---- Catalogue --------------------------------------------------------------

TFilterHandle* create_TFilter_by_param(_FilterParam param, bool* error) {
  return guarded(error, static_cast<TFilterHandle*>(nullptr),
                 [&] { return Filters::create_filter_by_param(param).release(); });
}

void get_preinstalled_filter_count(int* count, bool* error) {
  guarded(error, [&] {
    Filters::Preinstalled::PreinstaledFilter().GetPreinstalledCount(*require(count));
  });
}

void get_preinstalled_filter_list(_FilterParam* list, bool* error) {
  // list needs room for as many records as get_preinstalled_filter_count reported, since GetList
  // writes one per listed name with no bound.
  guarded(error, [&] { Filters::Preinstalled::PreinstaledFilter().GetList(require(list)); });
}

}  // extern "C"
