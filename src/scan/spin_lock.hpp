// Taking one of the scan's locks: they are held for well under a microsecond,
// so a worker that finds one taken tries again for a while before it sleeps;
// sleeping and being woken cost both threads several microseconds.
#pragma once

#if defined(_MSC_VER)
#include <intrin.h>
#endif

namespace scan {

// Tries so many times before sleeping (a few microseconds in all).
constexpr int kLockTries = 200;

// Lets the other hardware thread of the core run while this one spins.
inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(_MSC_VER)
  _mm_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Takes lock (a mutex or a unique_lock over one) as lock() does.
template <class Lockable>
void lock_spinning(Lockable& lock) {
  for (int k = 0; k < kLockTries; ++k) {
    if (lock.try_lock()) return;
    spin_pause();
  }
  lock.lock();
}

}  // namespace scan
