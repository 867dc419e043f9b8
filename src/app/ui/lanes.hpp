// Four lanes in one register, and a hint to the cache: the vector extensions
// that GCC and Clang both take (vector_size types, their arithmetic and
// comparisons, __builtin_shufflevector and __builtin_prefetch), in one place.
#pragma once

#include <cstdint>

namespace app::ui {

using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));

// The lanes A, B, C and D of a then b: 0..3 are a's, 4..7 are b's.
template <int A, int B, int C, int D>
inline F4 pick(F4 a, F4 b) {
  return __builtin_shufflevector(a, b, A, B, C, D);
}

// Asks for the cache line at address ahead of its use; a hint only.
inline void prefetch(const void* address) { __builtin_prefetch(address); }

}  // namespace app::ui
