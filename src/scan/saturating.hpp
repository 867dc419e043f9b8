// Sums that stop at the largest value instead of wrapping: sparse files can
// claim sizes near 2^63 each, and a folder of three must not come out smaller
// than one of them.
#pragma once

#include <atomic>
#include <concepts>
#include <limits>

namespace scan {

// a + b, or the type's maximum when that does not fit.
template <std::unsigned_integral T>
constexpr T add_saturating(T a, T b) {
  return a > std::numeric_limits<T>::max() - b ? std::numeric_limits<T>::max() : T(a + b);
}

// Adds amount to counter as one sequentially consistent step, saturating.
template <std::unsigned_integral T>
void add_saturating(std::atomic<T>& counter, T amount) {
  T now = counter.load();
  while (!counter.compare_exchange_weak(now, add_saturating(now, amount))) {
  }
}

}  // namespace scan
