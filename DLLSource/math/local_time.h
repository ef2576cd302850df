#ifndef TAVRIN_MATH_LOCAL_TIME_H
#define TAVRIN_MATH_LOCAL_TIME_H

#include <ctime>

namespace QVMath::Tavrin {

// The local time of t, from the C library's thread-safe form: localtime_s on
// Windows, localtime_r elsewhere.
inline std::tm localTime(std::time_t t) {
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return local;
}

}  // namespace QVMath::Tavrin

#endif  // TAVRIN_MATH_LOCAL_TIME_H
