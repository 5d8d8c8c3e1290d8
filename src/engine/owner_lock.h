// The engine's locks.
//
// RecursiveLock is the plain recursive lock (a system critical section plus its nesting depth);
// the console and its allocator use it directly. OwnerLock puts the id of the holding thread in
// front of it, so that a thread that already holds the lock re-enters without touching the
// system lock; every engine object that is shared between threads (block reader, line sources,
// setting heaps, worker threads, the viewer) is guarded by one.
//
// Both are usable after destruction has begun only in the sense that Lock on a destroyed
// (invalid) lock does nothing and reports false; the destructor waits for the current holder.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/critical_section.h"

namespace orvane::engine {

class RecursiveLock {
 public:
  // startHeld: the constructing thread holds the lock once when the constructor returns.
  explicit RecursiveLock(bool startHeld = false);
  // Takes the lock (waiting for any other holder), then retires it.
  ~RecursiveLock();
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  // False (and no lock taken) once the lock is no longer valid.
  bool Lock();
  bool Unlock();

  // Nesting depth of the current holder; only meaningful to the holder.
  std::int32_t Depth() const { return depth_; }
  bool Held() const { return held_.load(std::memory_order_relaxed); }
  bool Valid() const { return valid_.load(std::memory_order_relaxed); }

 private:
  // depth_ is written only by the thread inside section_. held_ and valid_ may be read by any
  // thread (as hints), hence atomic.
  std::int32_t depth_ = 0;
  std::atomic<bool> held_{false};
  std::atomic<bool> valid_{true};
  platform::CriticalSection section_;
};

class OwnerLock {
 public:
  explicit OwnerLock(bool startHeld = false);
  virtual ~OwnerLock();
  OwnerLock(const OwnerLock&) = delete;
  OwnerLock& operator=(const OwnerLock&) = delete;

  // Re-entry by the holder only counts; another thread waits on the system lock.
  bool Lock();
  // Must be called by the holder; the lock is released when the depth returns to 0.
  bool Unlock();

  // Id of the holding thread, 0 when free. Any thread may read it.
  std::uint32_t Owner() const { return owner_.load(std::memory_order_acquire); }
  bool HeldByCaller() const;
  std::int32_t Depth() const { return depth_; }

  // Holds an OwnerLock for a scope.
  class Guard {
   public:
    explicit Guard(OwnerLock& lock) : lock_(lock) { lock_.Lock(); }
    ~Guard() { lock_.Unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    OwnerLock& lock_;
  };

 private:
  // owner_ is written only by the holder (set after entering, cleared before leaving) and read
  // by any thread to decide whether it is the holder; depth_ is touched only by the holder.
  std::atomic<std::uint32_t> owner_{0};
  std::int32_t depth_ = 0;
  RecursiveLock inner_;
};

// Holds a RecursiveLock for a scope.
class RecursiveLockGuard {
 public:
  explicit RecursiveLockGuard(RecursiveLock& lock) : lock_(lock) { lock_.Lock(); }
  ~RecursiveLockGuard() { lock_.Unlock(); }
  RecursiveLockGuard(const RecursiveLockGuard&) = delete;
  RecursiveLockGuard& operator=(const RecursiveLockGuard&) = delete;

 private:
  RecursiveLock& lock_;
};

}  // namespace orvane::engine
