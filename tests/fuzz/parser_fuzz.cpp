// libFuzzer target for the coefficient-text parser and the filter functions
// that run it: any text must parse without crash, leak, undefined behaviour
// or hang, and the resulting filters must filter, copy and reset safely.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tavrin_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The text ends at the first NUL, as a C caller's string would.
  std::string text(reinterpret_cast<const char*>(data), size);
  bool error = false;
  TFilterHandle* filter = create_custom_TFilter(text.data(), &error);
  if (filter == nullptr) return 0;

  double values[8] = {1.0, 0.0, -1.0, 1e300, -1e-300, 0.5, 0.0, 2.0};
  TFilter_Filter_array(filter, values, 8, &error);

  TFilterListHandle* list = create_TFilterList(&error);
  TFilterList_AddFilter(list, filter, &error);
  TFilterList_AddFilter(list, filter, &error);
  TFilterList_Filter(list, 1.0, &error);

  // The same text as replacement coefficients, then a copy from the creation text.
  TFilter_SetParams(filter, text.data(), &error);
  TFilter_Filter(filter, 1.0, &error);
  TFilter_ClearParams(filter, &error);
  TFilterList_AddFilter(list, filter, &error);
  TFilterList_Reset(list, &error);
  TFilterList_Delete_TFilter(list, getID_TFilter(filter, &error), &error);

  delete_TFilterList(list, &error);
  delete_TFilter(filter, &error);
  return 0;
}
