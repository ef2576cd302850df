/*
 * Builds the concrete TFilter and TFilterList behind the public interfaces, from coefficient text
 * or a catalogue parameter, and hands sole ownership to the caller.
 */
#include "filters/filters_main.h"

#include "filters/t_filter.h"
#include "filters/t_filter_list.h"

namespace Filters {

std::unique_ptr<ITFilter> create_filter(char* text) {
  return std::make_unique<Impl::TFilter>(text);
}

std::unique_ptr<ITFilter> create_filter_by_param(_FilterParam param) {
  return std::make_unique<Impl::TFilter>(param);
}

std::unique_ptr<ITFiltersList> create_filters_list() {
  return std::make_unique<Impl::TFilterList>();
}

}  // namespace Filters
