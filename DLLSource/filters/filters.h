#ifndef TAVRIN_FILTERS_FILTERS_H
#define TAVRIN_FILTERS_FILTERS_H

#include <stdexcept>

#include "tavrin_utils.h"

namespace Filters::Impl {

// The boundary of every filter-family C function: clears the flag, runs body,
// and turns any exception into the flag and the neutral result.
template <class R, class Body>
R guarded(bool* error, R neutral, Body&& body) noexcept {
  if (error) *error = false;
  try {
    return body();
  } catch (...) {
    if (error) *error = true;
    return neutral;
  }
}

template <class Body>
void guarded(bool* error, Body&& body) noexcept {
  if (error) *error = false;
  try {
    body();
  } catch (...) {
    if (error) *error = true;
  }
}

// Throws for a null handle, so that the boundary reports it.
template <class T>
T* require(T* handle) {
  if (handle == nullptr) throw std::invalid_argument("null handle");
  return handle;
}

inline void requireArray(const void* values, int count) {
  if (values == nullptr && count > 0) throw std::invalid_argument("null array");
}

}  // namespace Filters::Impl

#endif  // TAVRIN_FILTERS_FILTERS_H
