#ifndef TAVRIN_MATH_SAMPLE_ARRAY_H
#define TAVRIN_MATH_SAMPLE_ARRAY_H

#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace QVMath::Tavrin {

// A contiguous array of samples with a fixed capacity, allocated once when
// the array is made: appending never allocates, so no call pays for growth.
// Dropping values from the front only moves the start; when the values to
// append do not fit behind the kept ones, the kept ones move to the front of
// the storage first, once for every capacity - size() values appended.
class SampleArray {
 public:
  explicit SampleArray(std::size_t capacity)
      : storage(new double[capacity]()), capacity_(capacity) {}

  std::size_t size() const { return count; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return count == 0; }
  double& operator[](std::size_t i) { return storage[start + i]; }
  const double& operator[](std::size_t i) const { return storage[start + i]; }
  double front() const { return storage[start]; }
  double back() const { return storage[start + count - 1]; }
  double* begin() { return storage.get() + start; }
  double* end() { return begin() + count; }
  const double* begin() const { return storage.get() + start; }
  const double* end() const { return begin() + count; }

  // Appends n values and returns where the caller writes them.
  // Precondition: size() + n <= capacity(); otherwise throws std::length_error
  // and the array is unchanged.
  double* extend(std::size_t n) {
    if (n > capacity_ - count) throw std::length_error("SampleArray: capacity exceeded");
    if (n > capacity_ - start - count) {
      if (count > 0) std::memmove(storage.get(), storage.get() + start, count * sizeof(double));
      start = 0;
    }
    double* tail = storage.get() + start + count;
    count += n;
    return tail;
  }
  void push_back(double value) { *extend(1) = value; }
  // n copies of value, in place of the current values.
  void assign(std::size_t n, double value) {
    clear();
    double* first = extend(n);
    for (std::size_t i = 0; i < n; ++i) first[i] = value;
  }
  void clear() {
    start = 0;
    count = 0;
  }
  // Precondition: n <= size(); otherwise throws std::out_of_range and the
  // array is unchanged.
  void dropFront(std::size_t n) {
    if (n > count) throw std::out_of_range("SampleArray: dropping more values than it holds");
    start += n;
    count -= n;
    if (count == 0) start = 0;
  }

 private:
  std::unique_ptr<double[]> storage;
  std::size_t capacity_;
  std::size_t start = 0;
  std::size_t count = 0;
};

}  // namespace QVMath::Tavrin

#endif  // TAVRIN_MATH_SAMPLE_ARRAY_H
