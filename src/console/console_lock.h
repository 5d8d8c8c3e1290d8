// The lock the console and its allocator use: the plain recursive lock (no owner thread id).
// Kept behind this one header so the console names a single lock type.
#pragma once
#include "platform/critical_section.h"

namespace orvane::console {

// Recursive lock over the system critical section.
class ConsoleLock {
 public:
  ConsoleLock() = default;
  ~ConsoleLock() {
    // Take it once more so that a holder on another thread finishes before we go away.
    cs_.Enter();
    cs_.Leave();
  }
  ConsoleLock(const ConsoleLock&) = delete;
  ConsoleLock& operator=(const ConsoleLock&) = delete;

  bool Lock() {
    cs_.Enter();
    return true;
  }
  void Unlock() { cs_.Leave(); }

 private:
  platform::CriticalSection cs_;
};

// Scoped holder of one level of a ConsoleLock.
class ScopedConsoleLock {
 public:
  explicit ScopedConsoleLock(ConsoleLock& lock) : lock_(lock) { lock_.Lock(); }
  ~ScopedConsoleLock() { lock_.Unlock(); }
  ScopedConsoleLock(const ScopedConsoleLock&) = delete;
  ScopedConsoleLock& operator=(const ScopedConsoleLock&) = delete;

 private:
  ConsoleLock& lock_;
};

}  // namespace orvane::console
