// Asynchronous reads on POSIX, two ways; completions always run on the starting thread, inside
// its RunCompletions, as an alertable wait would on Windows.
//  - The kernel's submission ring (io_uring, one ring per starting thread), where the build has
//    liburing and the system allows it: reads are queued to the kernel without any thread
//    hand-over, and their completions wait in the ring until the thread reaps them.
//  - Otherwise a small pool of reader threads performs the preads, so several reads are in
//    flight at once, and hands each finished read back to the queue of the starting thread.
// Several reads in flight are what makes uncached (direct) reads fast.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <atomic>
#include <cerrno>

#include "platform/async_read.h"
#include "platform/posix/syscall_hooks.h"

#if defined(ORVANE_HAVE_LIBURING)
#include <liburing.h>
#endif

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

std::atomic<bool> g_forceReaderThreads{false};

// A short or refused ring read is finished the plain way (the file's own read handles short
// counts and a file system that took O_DIRECT at open but refuses a transfer).
void FinishSynchronously(ReadOnlyFile& file, std::uint64_t offset, void* buffer, std::uint32_t count,
                         std::uint32_t already, std::uint32_t* osError, std::uint32_t* bytesRead) {
  std::uint32_t got = 0, err = 0;
  if (!file.ReadAt(offset + already, static_cast<char*>(buffer) + already, count - already, &got, &err)) {
    *osError = err;
    *bytesRead = 0;
    return;
  }
  *bytesRead = already + got;
  *osError = *bytesRead == 0 && count != 0 ? kErrorHandleEof : 0;
}

#if defined(ORVANE_HAVE_LIBURING)

// One read queued to the ring; its address is the ring entry's user data.
struct RingRead {
  ReadOnlyFile* file;
  int fd;  // the file's descriptor when the read was queued
  std::uint64_t offset;
  void* buffer;
  std::uint32_t count;
  AsyncCompletion completion;
  void* context;
};

// The calling thread's ring, set up on first use. Reads still in flight when the thread ends are
// cancelled by the kernel when the ring closes.
struct Ring {
  static constexpr std::uint32_t kResubmitWaitMs = 10;

  io_uring ring{};
  bool ok = false;
  unsigned inFlight = 0;  // reads queued and not yet reaped

  Ring() { ok = io_uring_queue_init(256, &ring, 0) == 0; }
  ~Ring() {
    if (ok) io_uring_queue_exit(&ring);
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  bool Start(ReadOnlyFile& file, std::uint64_t offset, void* buffer, std::uint32_t count,
             AsyncCompletion completion, void* context) {
    io_uring_sqe* sqe = io_uring_get_sqe(&ring);
    if (!sqe) {  // the submission queue is full of unsubmitted entries: push them first
      posix::Syscalls().ring_submit(&ring);
      sqe = io_uring_get_sqe(&ring);
      if (!sqe) return false;
    }
    const int fd = static_cast<int>(file.NativeHandle());
    auto* read = new RingRead{&file, fd, offset, buffer, count, completion, context};
    io_uring_prep_read(sqe, fd, buffer, count, offset);
    io_uring_sqe_set_data(sqe, read);
    ++inFlight;
    // A failed submit leaves the entry queued; the next submit takes it along.
    posix::Syscalls().ring_submit(&ring);
    return true;
  }

  // Reaps what has completed, waiting up to timeoutMs for the first when nothing has.
  bool Reap(std::uint32_t timeoutMs) {
    if (inFlight == 0) return false;
    // Entries a failed submit left queued: waiting does not submit them, so push them now. While
    // the kernel keeps refusing them, wait only briefly, so the caller's next wait tries again.
    if (io_uring_sq_ready(&ring) > 0) {
      posix::Syscalls().ring_submit(&ring);
      if (io_uring_sq_ready(&ring) > 0) timeoutMs = std::min(timeoutMs, kResubmitWaitMs);
    }
    io_uring_cqe* cqe = nullptr;
    if (io_uring_peek_cqe(&ring, &cqe) != 0 && timeoutMs != 0) {
      if (timeoutMs == kInfinite) {
        io_uring_wait_cqe(&ring, &cqe);
      } else {
        __kernel_timespec ts{static_cast<long long>(timeoutMs / 1000),
                             static_cast<long long>(timeoutMs % 1000) * 1000000};
        io_uring_wait_cqe_timeout(&ring, &cqe, &ts);
      }
    }
    // Take every finished entry off the ring before running any completion: a completion may
    // start further reads on this ring.
    struct Done {
      RingRead* read;
      int result;
    };
    std::vector<Done> done;
    while (io_uring_peek_cqe(&ring, &cqe) == 0) {
      auto* read = static_cast<RingRead*>(io_uring_cqe_get_data(cqe));
      done.push_back(
          {read, posix::Syscalls().ring_result(read->fd, read->offset, read->count, cqe->res)});
      io_uring_cqe_seen(&ring, cqe);
      --inFlight;
    }
    for (const Done& d : done) {
      RingRead& r = *d.read;
      std::uint32_t err = 0, got = 0;
      if (d.result < 0 && d.result != -EINVAL && d.result != -EINTR && d.result != -EAGAIN) {
        err = static_cast<std::uint32_t>(-d.result);
      } else if (d.result < 0 || (d.result > 0 && static_cast<std::uint32_t>(d.result) < r.count)) {
        FinishSynchronously(*r.file, r.offset, r.buffer, r.count,
                            d.result < 0 ? 0 : static_cast<std::uint32_t>(d.result), &err, &got);
      } else {
        got = static_cast<std::uint32_t>(d.result);
        if (got == 0 && r.count != 0) err = kErrorHandleEof;
      }
      const AsyncCompletion completion = r.completion;
      void* context = r.context;
      delete d.read;
      completion(context, err, got);
    }
    return !done.empty();
  }
};

Ring& ThisThreadRing() {
  thread_local Ring ring;
  return ring;
}

#endif  // ORVANE_HAVE_LIBURING

}  // namespace

void ForceReaderThreads(bool on) { g_forceReaderThreads.store(on); }

bool posix::RingAvailable() {
#if defined(ORVANE_HAVE_LIBURING)
  return ThisThreadRing().ok;
#else
  return false;
#endif
}

namespace {
bool RunQueuedCompletions(std::uint32_t timeoutMs);
}  // namespace

bool StartAsyncRead(ReadOnlyFile& file, std::uint64_t offset, void* buffer, std::uint32_t count,
                    AsyncCompletion completion, void* context, std::uint32_t* osError) {
  if (!file.IsOpen() || !file.Flags().overlapped) {
    if (osError) *osError = 9;  // EBADF: not a handle for asynchronous reads
    return false;
  }
  if (osError) *osError = 0;
#if defined(ORVANE_HAVE_LIBURING)
  if (!g_forceReaderThreads.load()) {
    Ring& ring = ThisThreadRing();
    if (ring.ok && ring.Start(file, offset, buffer, count, completion, context)) return true;
  }
#endif
  ReaderPool::Instance().Submit(
      {&file, offset, buffer, count, completion, context, ThisThreadQueue()});
  return true;
}

bool RunCompletions(std::uint32_t timeoutMs) {
#if defined(ORVANE_HAVE_LIBURING)
  // With reads in the ring, the wait happens there; the reader threads' queue is only polled.
  Ring& ring = ThisThreadRing();
  if (ring.ok && ring.inFlight > 0) {
    const bool reaped = ring.Reap(timeoutMs);
    return RunQueuedCompletions(0) || reaped;
  }
#endif
  return RunQueuedCompletions(timeoutMs);
}

namespace {
// Runs the completions the reader threads have queued for this thread.
bool RunQueuedCompletions(std::uint32_t timeoutMs) {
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

}  // namespace

}  // namespace orvane::platform
