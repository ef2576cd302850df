#ifndef TAVRIN_TESTS_SUPPORT_HANDLES_H
#define TAVRIN_TESTS_SUPPORT_HANDLES_H

// Owning handles for the objects of the C interface: each released by its
// own delete or free function, which accepts NULL.

#include <memory>

#include "tavrin_utils.h"

namespace tavrin_test {

struct FilterDeleter {
  void operator()(TFilterHandle* f) const { delete_TFilter(f, nullptr); }
};
struct ListDeleter {
  void operator()(TFilterListHandle* l) const { delete_TFilterList(l, nullptr); }
};
struct AnalyserDeleter {
  void operator()(_TavrinMathLib* lib) const { freeTavrinMathLib(lib); }
};

using FilterPtr = std::unique_ptr<TFilterHandle, FilterDeleter>;
using ListPtr = std::unique_ptr<TFilterListHandle, ListDeleter>;
using AnalyserPtr = std::unique_ptr<_TavrinMathLib, AnalyserDeleter>;

}  // namespace tavrin_test

#endif  // TAVRIN_TESTS_SUPPORT_HANDLES_H
