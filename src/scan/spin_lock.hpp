// The scan's locks: held for well under a microsecond, so a worker that finds
// one taken spins for a while before it sleeps; sleeping and being woken cost
// both threads several microseconds. A spinning worker only reads the lock
// until it looks free, so that spinners do not fight over its cache line
// with writes; only then does it try to take it.
#pragma once

#include <atomic>

#if defined(_MSC_VER)
#include <intrin.h>
#endif

namespace scan {

// Looks so many times before sleeping (a few microseconds in all).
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

// A lock (Lockable: lock, try_lock, unlock) that spins, reading, before it
// sleeps on the system's wait for the lock word.
class SpinMutex {
 public:
  // Only ever from free to held: overwriting a sleeper's mark would leave
  // it asleep when the lock is given back.
  bool try_lock() {
    int expected = kFree;
    return state_.load(std::memory_order_relaxed) == kFree &&
           state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                          std::memory_order_relaxed);
  }

  void lock() {
    for (int k = 0; k < kLockTries; ++k) {
      if (try_lock()) return;
      spin_pause();
    }
    // Marked as slept on, so that unlock knows to wake someone.
    while (state_.exchange(kSleptOn, std::memory_order_acquire) != kFree)
      state_.wait(kSleptOn, std::memory_order_relaxed);
  }

  void unlock() {
    if (state_.exchange(kFree, std::memory_order_release) == kSleptOn) state_.notify_one();
  }

 private:
  static constexpr int kFree = 0, kHeld = 1, kSleptOn = 2;
  std::atomic<int> state_{kFree};
};

}  // namespace scan
