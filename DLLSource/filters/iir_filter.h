#ifndef TAVRIN_FILTERS_IIR_FILTER_H
#define TAVRIN_FILTERS_IIR_FILTER_H

#include <vector>

#include "filters/filter_cascade.h"

namespace Filters::Impl::Algorithms {

// A gain followed by a cascade of sections: y = sN(…s1(gain·x)). The filter
// owns its sections and deletes them itself.
class IirFilter {
 public:
  // Takes ownership of every section in the list.
  IirFilter(double gain, std::vector<IFilterCascade*> sections);
  ~IirFilter();
  IirFilter(const IirFilter&) = delete;
  IirFilter& operator=(const IirFilter&) = delete;

  double Filter(double x);
  // values[0..count-1] in place, each as Filter would give it: the gain in
  // one pass, then the sections in runs, each run one loop over the values
  // in which every value passes through the run's sections one after
  // another, their delay values held in registers for the whole array
  // (count <= 0 does nothing).
  void Filter(double* values, int count);
  // first's array filtering, then second's, in one loop over the values when
  // both hold only a few second-order sections (the analyser's pair does);
  // false, with nothing done, otherwise.
  static bool FilterTogether(IirFilter& first, IirFilter& second, double* values, int count);
  // Zero delay state; gain and coefficients stay.
  void Reset();
  // Pass-through: gain 1, no sections.
  void Clear();
  // Releases the current sections and takes ownership of the new ones.
  void SetParams(double gain, std::vector<IFilterCascade*> sections);

  double Gain() const { return gain; }
  const std::vector<IFilterCascade*>& Sections() const { return sections; }

 private:
  void DeleteSections();

  double gain;
  std::vector<IFilterCascade*> sections;
};

}  // namespace Filters::Impl::Algorithms

#endif  // TAVRIN_FILTERS_IIR_FILTER_H
