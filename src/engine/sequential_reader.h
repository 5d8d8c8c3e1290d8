// A front-to-back reader of one byte range of a file, for code that looks at every byte once
// (the scanner, a raw-byte search): it reads the range in large runs straight into its own
// buffers and hands them out as spans, with no block cache and no copy.
//
// Cached opens read one run at a time with a plain positioned read (the system reads ahead of a
// sequential reader). Opens that bypass the system cache read aligned runs and keep several of
// them in flight with asynchronous reads; the spans still start exactly at the range's begin
// and stop at its end.
//
// Threads: one thread creates an object, calls Next and destroys it (asynchronous completions
// are delivered to the starting thread). A cached open with runs in flight reads on a thread of
// its own, started by the first Next; it and the caller hand runs over under mutex_. The object
// owns its file handle (or borrows it from a ReaderFiles) and takes no lock of anyone else's.
// The destructor waits for the reads in flight (at most runsInFlight runs) and ends the
// read-ahead thread.
//
// End of the range: Next returns false with kEnd once every byte of [begin, end) was handed
// out. A file that ends before `end` (it shrank meanwhile) hands out every byte that is still
// there, then kShort. A read the system fails: the bytes of earlier runs were handed out, then
// kFailed with the system's error.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/block_file.h"
#include "platform/file.h"

namespace orvane::engine {

// Run buffers kept from one reader to the next, so that a thread that reads many ranges in turn
// does not allocate (and the system does not map afresh) a buffer for every one. Used by one
// thread at a time; it must outlive the readers that use it.
class RunBufferPool {
 public:
  RunBufferPool() = default;
  ~RunBufferPool();
  RunBufferPool(const RunBufferPool&) = delete;
  RunBufferPool& operator=(const RunBufferPool&) = delete;
  // A buffer of at least size bytes, aligned for direct reads; *capacity: its true size, which
  // Give takes back with it (a small reader may take a large buffer, and a large one must not
  // take it for small afterwards).
  std::uint8_t* Take(std::uint32_t size, std::uint32_t* capacity);
  void Give(std::uint8_t* buffer, std::uint32_t capacity);

 private:
  std::vector<std::pair<std::uint8_t*, std::uint32_t>> spare_;
};

// Files kept open from one reader to the next, one per way of opening, for a thread that reads
// many ranges of one file in turn (a scan cut into segments): each range would otherwise open,
// examine and close the file again, which costs more than the read on some systems. Used by one
// thread at a time; it must outlive the readers that use it, and serves one file name.
class ReaderFiles {
 public:
  // The file opened with flags, opened on the first call with them; null (and *osError) when it
  // cannot be opened.
  platform::ReadOnlyFile* Get(const std::string& fileName, const platform::OpenFlags& flags, std::uint32_t* osError);

 private:
  std::vector<std::unique_ptr<platform::ReadOnlyFile>> open_;
};

struct SequentialReaderOptions {
  // Bytes per read once the reader is under way (rounded up to the direct-I/O alignment). The
  // first runs are smaller (64 KiB, doubling), so the start of the range arrives early.
  std::uint32_t runBytes = 1u << 20;
  // Runs read ahead of the one being consumed, plus one: asynchronous reads when the system
  // cache is bypassed, else a read-ahead thread's (1: one synchronous read at a time).
  std::uint32_t runsInFlight = 4;
  // The same for a reader that turns out to read through the system cache; 0: runsInFlight.
  // (A caller whose other threads keep the processors busy has no use for a read-ahead thread.)
  std::uint32_t cachedRunsInFlight = 0;
  // Open with the system cache bypassed where the file system allows it.
  bool bypassCache = false;
  // Where run buffers come from and go back to; null: the reader allocates its own.
  RunBufferPool* pool = nullptr;
  // Where the file comes from; null: the reader opens it and closes it at its end.
  ReaderFiles* files = nullptr;
};

// A piece of the range: size bytes of the file from offset, at data. Valid until the next call
// of Next or the reader's destruction.
struct ByteSpan {
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  std::uint64_t offset = 0;
};

// Test seam, asked before bytes are handed out, once for each piece of a run (see
// SetFaultHook), with the piece's file offset and length. Fail: the piece's first `bytes` bytes
// arrived and the rest failed with osError. Short: the piece delivered `bytes` bytes (the file
// ends there).
using RunFaultHook = std::function<ReadFault(std::uint64_t offset, std::uint32_t bytes)>;

class SequentialReader {
 public:
  enum class Status {
    kOk,          // spans are being handed out
    kEnd,         // every byte of the range was handed out
    kShort,       // the file ended before the range did; every byte that was there was handed out
    kFailed,      // a read failed (OsError)
    kOpenFailed,  // the file could not be opened (OsError)
  };

  // Reads [begin, end) of fileName. Check GetStatus() for kOpenFailed.
  SequentialReader(const std::string& fileName, std::uint64_t begin, std::uint64_t end,
                   const SequentialReaderOptions& options = {});
  ~SequentialReader();
  SequentialReader(const SequentialReader&) = delete;
  SequentialReader& operator=(const SequentialReader&) = delete;

  // The next span: adjacent to the previous one, never empty. False when there is none (the
  // status then says why).
  bool Next(ByteSpan* span);

  Status GetStatus() const { return status_; }
  std::uint32_t OsError() const { return osError_; }
  // The offset just after the last byte handed out.
  std::uint64_t Position() const { return position_; }
  // True when the file was opened with the system cache bypassed.
  bool BypassesCache() const { return bypassesCache_; }

  // Installs the fault hook; only before the first Next. pieceBytes 0: the hook is asked about
  // whole runs (which start on platform::kDirectIoAlignment); else spans never cross a multiple
  // of pieceBytes and the hook is asked about each piece of a run between such multiples.
  void SetFaultHook(RunFaultHook hook, std::uint32_t pieceBytes = 0) {
    faultHook_ = std::move(hook);
    hookPiece_ = pieceBytes;
  }

 private:
  struct Run;
  enum class Mode {
    kSynchronous,      // one run, read when it is needed
    kAsynchronous,     // uncached: runs in flight through platform::StartAsyncRead
    kReadAheadThread,  // cached: runs read by readAhead_
  };

  std::uint32_t NextRunLength();
  // Assigns the next part of the range to run (and starts its read when asynchronous); false
  // when the range is all assigned.
  bool StartRun(Run& run);
  void StartRuns();
  void ReadRunNow(Run& run);
  void WaitForRun(Run& run);
  // Next's work; hold is the read-ahead thread's lock, held, in that mode (else null).
  bool TakeSpan(ByteSpan* span, std::unique_lock<std::mutex>* hold = nullptr);
  void ReadAhead();
  static void OnReadCompleted(void* context, std::uint32_t osError, std::uint32_t bytesRead);

  // With a read-ahead thread, mutex_ guards the run ring (runs_' fields, head_, started_,
  // nextReadOffset_, growingRunBytes_) and stopping_; the thread reads a run's bytes outside it.
  // It is taken alone.
  std::mutex mutex_;
  std::condition_variable changed_;  // a run was done or freed, or stopping_ was set
  std::thread readAhead_;
  bool stopping_ = false;
  Mode mode_ = Mode::kSynchronous;

  platform::ReadOnlyFile ownFile_;  // unless the file came from a ReaderFiles
  platform::ReadOnlyFile* file_ = &ownFile_;
  bool bypassesCache_ = false;  // at open; runs are then read in aligned lengths
  std::uint64_t begin_;
  std::uint64_t end_;
  std::uint64_t position_;
  std::uint64_t nextReadOffset_;  // where the next run to start begins (aligned when uncached)
  std::uint32_t runBytes_;
  std::uint32_t growingRunBytes_;  // the length of the next run while the runs still grow
  std::vector<std::unique_ptr<Run>> runs_;  // a ring: runs_[head_] is the oldest in order
  std::size_t head_ = 0;
  std::size_t started_ = 0;  // runs started (or read) and not yet handed out
  bool inRun_ = false;           // runs_[head_] is done and being handed out
  std::uint64_t runReadEnd_ = 0;  // where its bytes end (while inRun_)
  Status status_ = Status::kOk;
  Status deferred_ = Status::kOk;  // what Next says once the span before the fault is consumed
  std::uint32_t osError_ = 0;
  RunFaultHook faultHook_;
  std::uint32_t hookPiece_ = 0;
  RunBufferPool* pool_ = nullptr;
};

// A reader of [begin, end) of the file that `file` has open, opened the same way (the system
// cache bypassed when `file` bypasses it, unless the whole range is in the system cache) and sharing its read fault hook, which is asked about
// each block before its bytes are handed out, as a synchronous block read would ask it.
// options.bypassCache is taken from `file`, and a file that may not prefetch gets no
// read-ahead (runsInFlight 1).
std::unique_ptr<SequentialReader> OpenSequentialReader(BlockFile& file, std::uint64_t begin,
                                                       std::uint64_t end,
                                                       SequentialReaderOptions options = {});

}  // namespace orvane::engine
