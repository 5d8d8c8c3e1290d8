#include "engine/owner_lock.h"

#include "platform/thread.h"

namespace orvane::engine {

RecursiveLock::RecursiveLock(bool startHeld) {
  if (startHeld) Lock();
}

RecursiveLock::~RecursiveLock() {
  // Wait for any other holder, retire the lock, then leave every hold of this thread (its own
  // earlier ones plus the one just taken) so the system lock is free when it is deleted.
  section_.Enter();
  valid_.store(false, std::memory_order_relaxed);
  held_.store(false, std::memory_order_relaxed);
  const std::int32_t holds = depth_ + 1;
  depth_ = 0;
  for (std::int32_t i = 0; i < holds; ++i) section_.Leave();
}

bool RecursiveLock::Lock() {
  if (!Valid()) return false;
  section_.Enter();
  held_.store(true, std::memory_order_relaxed);
  ++depth_;
  return true;
}

bool RecursiveLock::Unlock() {
  if (!Valid()) return false;
  if (--depth_ <= 0) {
    depth_ = 0;
    held_.store(false, std::memory_order_relaxed);
  }
  section_.Leave();
  return true;
}

OwnerLock::OwnerLock(bool startHeld) {
  if (startHeld) Lock();
}

OwnerLock::~OwnerLock() {
  // Take the lock (waiting for another holder) and give it back entirely; the inner lock's own
  // destructor then retires the system lock.
  if (!HeldByCaller()) inner_.Lock();
  owner_.store(0, std::memory_order_release);
  depth_ = 0;
  inner_.Unlock();
}

bool OwnerLock::HeldByCaller() const { return Owner() == platform::CurrentThreadId(); }

bool OwnerLock::Lock() {
  const std::uint32_t self = platform::CurrentThreadId();
  if (owner_.load(std::memory_order_acquire) == self) {
    ++depth_;
    return true;
  }
  if (!inner_.Lock()) return false;
  owner_.store(self, std::memory_order_release);
  ++depth_;
  return true;
}

bool OwnerLock::Unlock() {
  if (!HeldByCaller()) return false;  // only the holder may release
  if (--depth_ > 0) return true;
  depth_ = 0;
  owner_.store(0, std::memory_order_release);
  return inner_.Unlock();
}

}  // namespace orvane::engine
