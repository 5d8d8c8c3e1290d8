// Asynchronous reads on POSIX: a small pool of reader threads performs the preads, so several
// reads are in flight at once (which is what makes uncached reads fast), and hands each finished
// read back to the queue of the thread that started it. That thread runs the completion inside
// RunCompletions, as an alertable wait would on Windows.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/async_read.h"

namespace orvane::platform {

namespace {

// The completions waiting for one thread. Shared between that thread and the readers, so a
// thread that exits with reads outstanding leaves the queue alive until they finish.
struct CompletionQueue {
  struct Done {
    AsyncCompletion completion;
    void* context;
    std::uint32_t osError;
    std::uint32_t bytesRead;
  };
  std::mutex mutex;  // guards done and waiting
  std::condition_variable arrived;
  std::deque<Done> done;
  bool waiting = false;  // the owning thread sleeps in RunCompletions: only then is it woken
};

std::shared_ptr<CompletionQueue>& ThisThreadQueue() {
  thread_local std::shared_ptr<CompletionQueue> queue = std::make_shared<CompletionQueue>();
  return queue;
}

struct ReadJob {
  ReadOnlyFile* file;
  std::uint64_t offset;
  void* buffer;
  std::uint32_t count;
  AsyncCompletion completion;
  void* context;
  std::shared_ptr<CompletionQueue> origin;
};

// Process-wide reader pool, started on first use and kept for the life of the process.
class ReaderPool {
 public:
  static ReaderPool& Instance() {
    static ReaderPool* pool = new ReaderPool();  // never destroyed: readers may outlive main
    return *pool;
  }

  void Submit(ReadJob job) {
    bool wake;
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      wake = idle_ > 0;
    }
    // A busy reader takes the job when it finishes its current one: waking costs a context
    // switch per read, which is most of the price of a read from a fast device.
    if (wake) wake_.notify_one();
  }

 private:
  static constexpr int kReaders = 8;

  ReaderPool() {
    for (int i = 0; i < kReaders; ++i) std::thread([this] { Serve(); }).detach();
  }

  void Serve() {
    for (;;) {
      ReadJob job;
      {
        std::unique_lock lock(mutex_);
        if (jobs_.empty()) {
          ++idle_;
          wake_.wait(lock, [this] { return !jobs_.empty(); });
          --idle_;
        }
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      std::uint32_t got = 0, err = 0;
      if (!job.file->ReadAt(job.offset, job.buffer, job.count, &got, &err)) got = 0;
      else if (got == 0 && job.count != 0) err = kErrorHandleEof;
      bool wake;
      {
        std::lock_guard lock(job.origin->mutex);
        job.origin->done.push_back({job.completion, job.context, err, got});
        wake = job.origin->waiting;
      }
      if (wake) job.origin->arrived.notify_all();
    }
  }

  std::mutex mutex_;  // guards jobs_ and idle_
  std::condition_variable wake_;
  std::deque<ReadJob> jobs_;
  int idle_ = 0;  // readers asleep waiting for a job
};

}  // namespace

bool StartAsyncRead(ReadOnlyFile& file, std::uint64_t offset, void* buffer, std::uint32_t count,
                    AsyncCompletion completion, void* context, std::uint32_t* osError) {
  if (!file.IsOpen() || !file.Flags().overlapped) {
    if (osError) *osError = 9;  // EBADF: not a handle for asynchronous reads
    return false;
  }
  ReaderPool::Instance().Submit(
      {&file, offset, buffer, count, completion, context, ThisThreadQueue()});
  if (osError) *osError = 0;
  return true;
}

bool RunCompletions(std::uint32_t timeoutMs) {
  CompletionQueue& q = *ThisThreadQueue();
  std::deque<CompletionQueue::Done> ready;
  {
    std::unique_lock lock(q.mutex);
    if (q.done.empty() && timeoutMs != 0) {
      q.waiting = true;
      if (timeoutMs == kInfinite)
        q.arrived.wait(lock, [&] { return !q.done.empty(); });
      else
        q.arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return !q.done.empty(); });
      q.waiting = false;
    }
    ready.swap(q.done);
  }
  for (const auto& d : ready) d.completion(d.context, d.osError, d.bytesRead);
  return !ready.empty();
}

}  // namespace orvane::platform
