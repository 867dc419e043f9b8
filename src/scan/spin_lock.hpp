// The scan's locks: held for well under a microsecond, so a worker that finds
// one taken spins for a while before it sleeps; sleeping and being woken cost
// both threads several microseconds. A spinning worker only reads the lock
// until it looks free, so that spinners do not fight over its cache line
// with writes; only then does it try to take it. (No std::atomic wait:
// where the system has no futex, the C++ library of this compiler can miss
// a wake-up there.)
#pragma once

#include <atomic>
#include <mutex>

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

// A lock (Lockable: lock, try_lock, unlock) that spins, reading whether it
// is held, before it sleeps on the system's mutex underneath. The flag is a
// hint for spinners only; the mutex alone keeps holders apart.
class SpinMutex {
 public:
  bool try_lock() {
    if (held_.load(std::memory_order_relaxed) || !mutex_.try_lock()) return false;
    held_.store(true, std::memory_order_relaxed);
    return true;
  }

  void lock() {
    for (int k = 0; k < kLockTries; ++k) {
      if (try_lock()) return;
      spin_pause();
    }
    mutex_.lock();
    held_.store(true, std::memory_order_relaxed);
  }

  void unlock() {
    held_.store(false, std::memory_order_relaxed);
    mutex_.unlock();
  }

 private:
  std::mutex mutex_;
  std::atomic<bool> held_{false};
};

}  // namespace scan
