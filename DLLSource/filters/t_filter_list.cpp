#include "filters/t_filter_list.h"

#include <stdexcept>
#include <typeinfo>

#include "filters/t_filter.h"

namespace Filters {

ITFilter::ITFilter() = default;
ITFilter::~ITFilter() = default;
ITFiltersList::ITFiltersList() = default;
ITFiltersList::~ITFiltersList() = default;

namespace Impl {

TFilterList::TFilterList() = default;
TFilterList::~TFilterList() = default;

double TFilterList::Filter(double x) const {
  double v = x;
  for (const auto& filter : filters) v = filter->Filter(v);
  return v;
}

// A filter's outputs depend only on its own inputs in order, so the whole
// array may pass each filter in turn: the values equal those of the
// per-value path, and each filter keeps its state in registers meanwhile.
// Two neighbours with few sections between them (the analyser's band-pass and
// band-stop) pass it together, in one loop.
void TFilterList::Filter(double* values, int count) const {
  if (count <= 0) return;
  std::size_t i = 0;
  while (i < filters.size()) {
    ITFilter& first = *filters[i];
    if (i + 1 < filters.size()) {
      ITFilter& second = *filters[i + 1];
      if (typeid(first) == typeid(TFilter) && typeid(second) == typeid(TFilter) &&
          Algorithms::IirFilter::FilterTogether(static_cast<TFilter&>(first).Iir(),
                                                static_cast<TFilter&>(second).Iir(), values,
                                                count)) {
        i += 2;
        continue;
      }
    }
    first.Filter(values, count);
    ++i;
  }
}

void TFilterList::AddFilter(ITFilter* filter) {
  const auto* source = dynamic_cast<const TFilter*>(filter);
  if (source == nullptr) throw std::invalid_argument("not a filter of this library");
  auto copy = std::make_unique<TFilter>(*source);
  filters.push_back(std::move(copy));
}

void TFilterList::Reset() const {
  for (const auto& filter : filters) filter->Reset();
}

void TFilterList::ClearFilters() { filters.clear(); }

void TFilterList::DeleteFilter(int id) {
  // Identifiers repeat: the last match goes, and every filter is asked.
  std::ptrdiff_t found = -1;
  for (size_t i = 0; i < filters.size(); ++i) {
    if (filters[i]->getID() == id) found = static_cast<std::ptrdiff_t>(i);
  }
  if (found >= 0) filters.erase(filters.begin() + found);
}

}  // namespace Impl
}  // namespace Filters
