#include "filters/iir_filter.h"

#include <utility>

namespace Filters::Impl::Algorithms {

IirFilter::IirFilter(double gain_, std::vector<IFilterCascade*> sections_)
    : gain(gain_), sections(std::move(sections_)) {}

IirFilter::~IirFilter() { DeleteSections(); }

double IirFilter::Filter(double x) {
  double v = gain * x;
  for (IFilterCascade* section : sections) v = section->Filter(v);
  return v;
}

void IirFilter::Reset() {
  for (IFilterCascade* section : sections) section->Reset();
}

void IirFilter::Clear() {
  gain = 1.0;
  DeleteSections();
}

void IirFilter::SetParams(double gain_, std::vector<IFilterCascade*> sections_) {
  DeleteSections();
  gain = gain_;
  sections = std::move(sections_);
}

void IirFilter::DeleteSections() {
  for (IFilterCascade* section : sections) delete section;
  sections.clear();
}

}  // namespace Filters::Impl::Algorithms
