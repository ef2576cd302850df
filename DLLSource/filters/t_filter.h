#ifndef TAVRIN_FILTERS_T_FILTER_H
#define TAVRIN_FILTERS_T_FILTER_H

#include <memory>
#include <string>
#include <vector>

#include "filters/filters_main.h"
#include "filters/iir_filter.h"

namespace Filters::Impl {

// The library's filter: an IIR filter built from a coefficient text, plus a
// random identifier. Copies (which filter lists make) are rebuilt from the
// text the filter was created from, never from its current coefficients.
class TFilter final : public ITFilter {
 public:
  // Builds a filter from a caller's coefficient text. The filter keeps its
  // own copy of the text, so the caller may release its buffer at once.
  explicit TFilter(char* text);
  // Builds the catalogue filter named by param; refers to the catalogue's
  // text, which lives as long as the library.
  explicit TFilter(_FilterParam param);
  // A new identifier, the source's text parsed again, zero state.
  TFilter(const TFilter& source);
  ~TFilter() override;

  double Filter(double x) override;
  void Filter(double* values, int count) override;
  void ClearParams() override;
  void SetParams(char* text) override;
  void Reset() override;
  int getID() override;

  const Algorithms::IirFilter& Iir() const { return *iirFilter; }
  Algorithms::IirFilter& Iir() { return *iirFilter; }
  const char* CoefficientText() const { return coefficientText; }

  static int generate_guid();
  static std::unique_ptr<Algorithms::IirFilter> Create(char* text);
  // Parses text into sections; writes gain only when a gain line is found.
  // The caller owns the returned sections.
  static std::vector<Algorithms::IFilterCascade*> CreateCascades(const char* text, double& gain);
  // Places the numbers of one coefficient line into the six-slot term buffer.
  static void CreateTerm(std::string line, double* buffer, int& index);
  static std::string convertFreqToString(double value);

 private:
  int id;
  char* coefficientText;
  std::unique_ptr<Algorithms::IirFilter> iirFilter;
  // Owner of coefficientText for filters made from a caller's text; shared
  // with the copies rebuilt from it. Null for library texts.
  std::shared_ptr<const std::string> ownedText;
};

}  // namespace Filters::Impl

#endif  // TAVRIN_FILTERS_T_FILTER_H
