/*
 * Runs a subclass's Run on a std::thread and settles who ends it. Start joins a finished earlier
 * thread, then creates a new one; Routine records the thread id, runs Run and clears running_.
 * Join moves the handle out under the lock and joins outside it, so a routine waiting for that
 * lock cannot deadlock it. When Run returns true, the routine detaches and deletes the object
 * itself.
 */
#include "engine/worker_thread.h"

#include <atomic>
#include <exception>
#include <string>
#include <system_error>

#include "platform/fatal_error.h"
#include "platform/message_box.h"
#include "platform/thread.h"

namespace orvane::engine {

namespace {
constexpr char kUnhandledCaption[] = "Unhandled C++ Exception in Win32 Thread";
constexpr int kUnhandledExitCode = 1000;

// Starts still to fail on purpose (see FailNextStarts).
std::atomic<std::uint32_t> startFailures{0};

// Consumes one injected failure; true when this start must fail.
bool TakeInjectedFailure() {
  std::uint32_t left = startFailures.load(std::memory_order_relaxed);
  // On failure compare_exchange_weak reloads left, so a concurrent taker is seen; the loop stops
  // at zero and never wraps.
  while (left > 0 && !startFailures.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
  }
  return left > 0;
}
}  // namespace

void WorkerThread::FailNextStarts(std::uint32_t count) {
  startFailures.store(count, std::memory_order_relaxed);
}

WorkerThread::WorkerThread() = default;

WorkerThread::~WorkerThread() { Join(); }

bool WorkerThread::Start() {
  Guard guard(*this);
  if (IsRunning()) return false;
  if (thread_.joinable()) thread_.join();
  if (TakeInjectedFailure()) return false;
  // Set before the thread exists, so a Run that returns at once clears it last.
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread(&WorkerThread::Routine, this);
  } catch (const std::system_error&) {
    running_.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void WorkerThread::Join() {
  std::thread finished;
  {
    Guard guard(*this);
    finished = std::move(thread_);
  }
  if (finished.joinable()) finished.join();
}

void WorkerThread::Routine(WorkerThread* self) {
  self->threadId_.store(platform::CurrentThreadId(), std::memory_order_release);
  bool deleteSelf = false;
  try {
    deleteSelf = self->Run();
  } catch (const std::exception& e) {
    platform::ShowErrorMessage(e.what(), kUnhandledCaption);
    platform::ExitProcessNow(kUnhandledExitCode);
  }
  if (deleteSelf) {
    {
      // Start may still be storing the handle; its lock orders us after it.
      Guard guard(*self);
      // A joinable std::thread destroyed by delete would call std::terminate.
      if (self->thread_.joinable()) self->thread_.detach();
      self->running_.store(false, std::memory_order_release);
    }
    delete self;
    return;
  }
  self->running_.store(false, std::memory_order_release);
}

}  // namespace orvane::engine
