// Base class of the program's background threads (the line scanner, the standard-input reader,
// the update checker). A subclass implements Run; Start runs it on a new thread.
//
// The thread routine guards Run: a standard exception that escapes it is shown with the caption
// "Unhandled C++ Exception in Win32 Thread" and the process ends with exit code 1000.
//
// Lifetime: when Run returns true the routine deletes the object itself (fire-and-forget
// threads); when it returns false the owner keeps the object and destroys it later. The
// destructor joins a thread that is still attached, so a subclass must make Run finish first
// (the scanner asks its database to abort and waits for completion before that).
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/owner_lock.h"

namespace orvane::engine {

class WorkerThread : public OwnerLock {
 public:
  WorkerThread();
  ~WorkerThread() override;

  // False when a thread was started and is still running; otherwise starts a new one (joining
  // a previous, finished one first) and returns true when the system created it.
  bool Start();
  // True from Start until Run has returned.
  bool IsRunning() const { return running_.load(std::memory_order_acquire); }
  // Id of the started thread (platform::CurrentThreadId() seen from inside), 0 before.
  std::uint32_t ThreadId() const { return threadId_.load(std::memory_order_acquire); }

  // Waits until the thread has ended (no effect when none was started or it deleted itself).
  void Join();

  // Fault injection for tests: the next `count` calls of Start (on any worker thread) fail as
  // if the system could not create a thread.
  static void FailNextStarts(std::uint32_t count);

 protected:
  // The thread's work. true: the routine deletes this object when Run returns.
  virtual bool Run() = 0;

 private:
  static void Routine(WorkerThread* self);

  // thread_ is touched only under this object's own lock (Start, Join, the routine's detach).
  std::thread thread_;
  std::atomic<std::uint32_t> threadId_{0};
  std::atomic<bool> running_{false};
};

}  // namespace orvane::engine
