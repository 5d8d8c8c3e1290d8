// The lock the console and its allocator use: the engine's plain recursive lock (no owner
// thread id), with a scoped holder.
#pragma once
#include "engine/owner_lock.h"

namespace orvane::console {

using ConsoleLock = engine::RecursiveLock;

// Holds one level of a ConsoleLock for a scope. A retired lock (its owner is being destroyed)
// is not taken and not released.
class ScopedConsoleLock {
 public:
  explicit ScopedConsoleLock(ConsoleLock& lock) : lock_(lock), held_(lock.Lock()) {}
  ~ScopedConsoleLock() {
    if (held_) lock_.Unlock();
  }
  ScopedConsoleLock(const ScopedConsoleLock&) = delete;
  ScopedConsoleLock& operator=(const ScopedConsoleLock&) = delete;

 private:
  ConsoleLock& lock_;
  bool held_;
};

}  // namespace orvane::console
