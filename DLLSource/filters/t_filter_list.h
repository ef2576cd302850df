#ifndef TAVRIN_FILTERS_T_FILTER_LIST_H
#define TAVRIN_FILTERS_T_FILTER_LIST_H

#include <memory>
#include <vector>

#include "filters/filters_main.h"

namespace Filters::Impl {

// The library's filter list: its own copies of the filters added to it, in
// the order a sample passes through them.
class TFilterList final : public ITFiltersList {
 public:
  TFilterList();
  ~TFilterList() override;

  double Filter(double x) const override;
  void Filter(double* values, int count) const override;
  void AddFilter(ITFilter* filter) override;
  void Reset() const override;
  void ClearFilters() override;
  void DeleteFilter(int id) override;

  size_t Size() const { return filters.size(); }

 private:
  std::vector<std::unique_ptr<ITFilter>> filters;
};

}  // namespace Filters::Impl

#endif  // TAVRIN_FILTERS_T_FILTER_LIST_H
