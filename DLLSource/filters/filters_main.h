#ifndef TAVRIN_FILTERS_FILTERS_MAIN_H
#define TAVRIN_FILTERS_FILTERS_MAIN_H

#include <memory>

#include "tavrin_utils.h"

namespace Filters {

// A filter as callers see it. The slot order of the virtual functions is part
// of the design and stays as declared.
class ITFilter {
 public:
  ITFilter();
  ITFilter(const ITFilter&) = default;
  ITFilter& operator=(const ITFilter&) = delete;

  virtual double Filter(double x) = 0;
  // Filters values[0..count-1] in place; count <= 0 does nothing.
  virtual void Filter(double* values, int count) = 0;
  virtual void ClearParams() = 0;
  virtual void SetParams(char* text) = 0;
  virtual void Reset() = 0;
  virtual ~ITFilter();
  virtual int getID() = 0;
};

// An ordered chain of filters owned by the list.
class ITFiltersList {
 public:
  ITFiltersList();
  ITFiltersList(const ITFiltersList&) = delete;
  ITFiltersList& operator=(const ITFiltersList&) = delete;

  virtual double Filter(double x) const = 0;
  virtual void Filter(double* values, int count) const = 0;
  // Appends the list's own copy of filter.
  virtual void AddFilter(ITFilter* filter) = 0;
  virtual void Reset() const = 0;
  virtual void ClearFilters() = 0;
  // Destroys the last filter whose identifier is id.
  virtual void DeleteFilter(int id) = 0;
  virtual ~ITFiltersList();
};

std::unique_ptr<ITFilter> create_filter(char* text);
std::unique_ptr<ITFilter> create_filter_by_param(_FilterParam param);
std::unique_ptr<ITFiltersList> create_filters_list();

}  // namespace Filters

#endif  // TAVRIN_FILTERS_FILTERS_MAIN_H
