#include "engine/sequential_reader.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "platform/async_read.h"
#include "platform/file_residency.h"
#include "platform/types.h"

namespace orvane::engine {

namespace {
// The first run's length; each later one doubles until runBytes.
constexpr std::uint32_t kFirstRunBytes = 64 * 1024;
// How long one wait for completions lasts before the run is looked at again.
constexpr std::uint32_t kCompletionWaitMs = 100;
constexpr std::uint32_t kAlign = platform::kDirectIoAlignment;

std::uint8_t* AllocateRunBuffer(std::uint32_t size) {
  return static_cast<std::uint8_t*>(::operator new(size, std::align_val_t{kAlign}));
}
void FreeRunBuffer(std::uint8_t* buffer) { ::operator delete(buffer, std::align_val_t{kAlign}); }
}  // namespace

RunBufferPool::~RunBufferPool() {
  for (const auto& spare : spare_) FreeRunBuffer(spare.first);
}

std::uint8_t* RunBufferPool::Take(std::uint32_t size, std::uint32_t* capacity) {
  for (std::size_t i = 0; i < spare_.size(); ++i) {
    if (spare_[i].second < size) continue;
    std::uint8_t* buffer = spare_[i].first;
    *capacity = spare_[i].second;
    spare_.erase(spare_.begin() + static_cast<std::ptrdiff_t>(i));
    return buffer;
  }
  *capacity = size;
  return AllocateRunBuffer(size);
}

platform::ReadOnlyFile* ReaderFiles::Get(const std::string& fileName, const platform::OpenFlags& flags,
                                         std::uint32_t* osError) {
  for (const auto& file : open_)
    if (file->Flags() == flags) return file.get();
  auto file = std::make_unique<platform::ReadOnlyFile>();
  if (!file->Open(fileName, flags, osError)) return nullptr;
  open_.push_back(std::move(file));
  return open_.back().get();
}

void RunBufferPool::Give(std::uint8_t* buffer, std::uint32_t capacity) { spare_.emplace_back(buffer, capacity); }

// One read: length bytes of the file from offset into buffer. A run is pending from its start
// until its completion has run (done).
struct SequentialReader::Run {
  std::uint8_t* buffer = nullptr;
  std::uint32_t bufferBytes = 0;  // its true size (a pool's buffer may be larger than a run)
  std::uint64_t offset = 0;
  std::uint32_t length = 0;
  std::uint32_t got = 0;
  std::uint32_t osError = 0;
  bool pending = false;
  bool done = false;
};

SequentialReader::SequentialReader(const std::string& fileName, std::uint64_t begin,
                                   std::uint64_t end, const SequentialReaderOptions& options)
    : begin_(begin), end_(std::max(begin, end)), position_(begin), nextReadOffset_(begin), pool_(options.pool) {
  platform::OpenFlags flags;
  flags.sequential = true;
  flags.noBuffering = options.bypassCache;
  flags.overlapped = options.bypassCache;  // asynchronous reads only serve uncached opens
  if (options.files) {
    file_ = options.files->Get(fileName, flags, &osError_);
  } else if (!ownFile_.Open(fileName, flags, &osError_)) {
    file_ = nullptr;
  }
  if (!file_) {
    status_ = Status::kOpenFailed;
    return;
  }
  // Taken once: the handle may drop the bypass later (a transfer the file system refuses, as
  // an unaligned one at the end of the file), possibly on another thread.
  bypassesCache_ = file_->BypassesCache();
  runBytes_ = std::max(kAlign, (options.runBytes + kAlign - 1) / kAlign * kAlign);
  growingRunBytes_ = std::min(kFirstRunBytes, runBytes_);
  // Runs start on the alignment (direct transfers must; cached ones copy whole pages); the
  // first span skips the bytes before begin.
  nextReadOffset_ = begin_ / kAlign * kAlign;
  const std::uint32_t inFlight =
      bypassesCache_ || options.cachedRunsInFlight == 0 ? options.runsInFlight : options.cachedRunsInFlight;
  const std::size_t runs = std::max<std::uint32_t>(1, inFlight);
  if (runs > 1) mode_ = bypassesCache_ ? Mode::kAsynchronous : Mode::kReadAheadThread;
  // Buffers are allocated when their first run starts: a short range takes few.
  for (std::size_t i = 0; i < runs; ++i) runs_.push_back(std::make_unique<Run>());
}

SequentialReader::~SequentialReader() {
  if (readAhead_.joinable()) {
    {
      std::lock_guard hold(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    readAhead_.join();
  }
  // Buffers of reads in flight are the system's until their completions have run.
  for (auto& run : runs_) {
    while (run->pending && !run->done) platform::RunCompletions(kCompletionWaitMs);
    if (run->buffer && pool_)
      pool_->Give(run->buffer, run->bufferBytes);
    else if (run->buffer)
      FreeRunBuffer(run->buffer);
  }
}

std::uint32_t SequentialReader::NextRunLength() {
  const std::uint64_t remaining = end_ - nextReadOffset_;
  std::uint64_t length = std::min<std::uint64_t>(growingRunBytes_, remaining);
  if (bypassesCache_) length = (length + kAlign - 1) / kAlign * kAlign;
  growingRunBytes_ = std::min(runBytes_, growingRunBytes_ * 2);
  return static_cast<std::uint32_t>(length);
}

void SequentialReader::OnReadCompleted(void* context, std::uint32_t osError, std::uint32_t bytesRead) {
  auto* run = static_cast<Run*>(context);
  // A read that starts at or past the end of the file delivered nothing: a short read.
  if (osError == platform::kErrorHandleEof) osError = 0, bytesRead = 0;
  run->osError = osError;
  run->got = osError ? 0 : bytesRead;
  run->done = true;
}

void SequentialReader::ReadRunNow(Run& run) {
  std::uint32_t got = 0, err = 0;
  if (!file_->ReadAt(run.offset, run.buffer, run.length, &got, &err)) got = 0;
  OnReadCompleted(&run, err, got);
}

bool SequentialReader::StartRun(Run& run) {
  if (nextReadOffset_ >= end_) return false;
  if (!run.buffer) {
    run.bufferBytes = runBytes_;
    run.buffer = pool_ ? pool_->Take(runBytes_, &run.bufferBytes) : AllocateRunBuffer(runBytes_);
  }
  run.offset = nextReadOffset_;
  run.length = NextRunLength();
  run.got = run.osError = 0;
  run.done = false;
  run.pending = false;
  nextReadOffset_ += run.length;
  // Synchronous runs are read when they are needed (WaitForRun), the read-ahead thread's
  // right after this.
  if (mode_ != Mode::kAsynchronous) return true;
  std::uint32_t err = 0;
  if (platform::StartAsyncRead(*file_, run.offset, run.buffer, run.length,
                               &SequentialReader::OnReadCompleted, &run, &err)) {
    run.pending = true;
  } else {
    ReadRunNow(run);  // a read that could not start is made the plain way
  }
  return true;
}

void SequentialReader::StartRuns() {
  // Keep every buffer busy: the runs after the current one are read while it is consumed.
  while (started_ < runs_.size() && StartRun(*runs_[(head_ + started_) % runs_.size()])) ++started_;
}

void SequentialReader::ReadAhead() {
  std::unique_lock hold(mutex_);
  for (;;) {
    changed_.wait(hold, [&] {
      return stopping_ || (started_ < runs_.size() && nextReadOffset_ < end_);
    });
    if (stopping_) return;
    Run& run = *runs_[(head_ + started_) % runs_.size()];
    StartRun(run);
    ++started_;
    hold.unlock();
    // The consumer does not touch a run before it is done, nor the file handle.
    std::uint32_t got = 0, err = 0;
    if (!file_->ReadAt(run.offset, run.buffer, run.length, &got, &err)) got = 0;
    hold.lock();
    OnReadCompleted(&run, err, got);
    changed_.notify_all();
  }
}

void SequentialReader::WaitForRun(Run& run) {
  switch (mode_) {
    case Mode::kSynchronous:
      if (!run.done) ReadRunNow(run);
      break;
    case Mode::kAsynchronous:
      while (!run.done) platform::RunCompletions(kCompletionWaitMs);
      run.pending = false;
      break;
    case Mode::kReadAheadThread:
      break;  // waited for under the lock in Next
  }
}

bool SequentialReader::Next(ByteSpan* span) {
  if (mode_ != Mode::kReadAheadThread) return TakeSpan(span);
  std::unique_lock hold(mutex_);
  if (!readAhead_.joinable() && status_ == Status::kOk && position_ < end_)
    readAhead_ = std::thread([this] { ReadAhead(); });
  return TakeSpan(span, &hold);
}

bool SequentialReader::TakeSpan(ByteSpan* span, std::unique_lock<std::mutex>* hold) {
  if (status_ != Status::kOk) return false;
  if (inRun_ && position_ >= runReadEnd_) {
    // Every byte of the head run was handed out: it is free again.
    inRun_ = false;
    head_ = (head_ + 1) % runs_.size();
    --started_;
    if (hold) changed_.notify_all();
  }
  if (!inRun_) {
    if (deferred_ != Status::kOk) {
      status_ = deferred_;
      return false;
    }
    if (position_ >= end_) {
      status_ = Status::kEnd;
      return false;
    }
    Run& run = *runs_[head_];
    if (hold) {
      changed_.wait(*hold, [&] { return started_ > 0 && run.done; });
    } else {
      StartRuns();
      WaitForRun(run);
    }
    // The head run covers position_ (runs follow each other; a short one ends the range).
    const std::uint64_t runEnd = std::min(end_, run.offset + run.length);
    runReadEnd_ = std::min(runEnd, run.offset + run.got);
    if (run.osError != 0) {
      deferred_ = Status::kFailed;
      osError_ = run.osError;
    } else if (runReadEnd_ < runEnd) {
      deferred_ = Status::kShort;  // the file now ends at runReadEnd_
    }
    inRun_ = true;
  }
  if (hold) hold->unlock();  // a done run is the caller's until it is freed
  const Run& run = *runs_[head_];

  std::uint64_t spanEnd = runReadEnd_;
  if (faultHook_) {
    // The piece holding position_, within the run.
    std::uint64_t pieceStart = run.offset, pieceEnd = run.offset + run.length;
    if (hookPiece_ != 0) {
      const std::uint64_t aligned = position_ / hookPiece_ * hookPiece_;
      pieceStart = std::max(pieceStart, aligned);
      pieceEnd = std::min(pieceEnd, aligned + hookPiece_);
    }
    const ReadFault fault = faultHook_(pieceStart, static_cast<std::uint32_t>(pieceEnd - pieceStart));
    if (fault.kind != ReadFault::None) {
      const std::uint64_t cut = pieceStart + std::min<std::uint64_t>(fault.bytes, pieceEnd - pieceStart);
      if (fault.kind == ReadFault::Fail) {
        deferred_ = Status::kFailed;
        osError_ = fault.osError;
        runReadEnd_ = std::min(runReadEnd_, cut);
      } else if (cut < runReadEnd_) {
        deferred_ = Status::kShort;
        runReadEnd_ = cut;
      }
    }
    spanEnd = std::min(runReadEnd_, pieceEnd);
  }
  if (spanEnd <= position_) {
    status_ = deferred_;  // nothing more arrived: the reason is set
    return false;
  }
  span->data = run.buffer + static_cast<std::size_t>(position_ - run.offset);
  span->size = static_cast<std::uint32_t>(spanEnd - position_);
  span->offset = position_;
  position_ = spanEnd;
  return true;
}

std::unique_ptr<SequentialReader> OpenSequentialReader(BlockFile& file, std::uint64_t begin,
                                                       std::uint64_t end,
                                                       SequentialReaderOptions options) {
  options.bypassCache = file.BypassesSystemCache();
  // A range the system already caches is read through the cache: that evicts nothing, and its
  // bytes are copied from memory where a direct read would fetch them from the disk again.
  if (options.bypassCache && end > begin && platform::RangeInSystemCache(file.GetHandle(), begin, end - begin))
    options.bypassCache = false;
  if (!file.PrefetchAllowed()) options.runsInFlight = options.cachedRunsInFlight = 1;  // no read-ahead
  auto reader = std::make_unique<SequentialReader>(file.FileName(), begin, end, options);
  if (ReadFaultHook hook = file.GetReadFaultHook()) {
    // Asked block by block, as the block reader asks, so that a fault (or a hook that waits)
    // at one block lets every byte before it through first.
    const std::uint32_t shift = file.BlockShift();
    reader->SetFaultHook(
        [hook, shift](std::uint64_t offset, std::uint32_t bytes) -> ReadFault {
          const std::uint64_t block = offset >> shift;
          ReadFault fault = hook(block, ReadStage::Synchronous);
          if (fault.kind == ReadFault::Fail) fault.bytes = 0;
          if (fault.kind == ReadFault::Short) {
            // The block delivered its first fault.bytes bytes; this piece may start inside it.
            const std::uint64_t cut = (block << shift) + fault.bytes;
            fault.bytes = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(bytes, cut > offset ? cut - offset : 0));
          }
          return fault;
        },
        file.BlockSize());
  }
  return reader;
}

}  // namespace orvane::engine
