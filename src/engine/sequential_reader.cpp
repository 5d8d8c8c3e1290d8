#include "engine/sequential_reader.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "platform/async_read.h"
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

// One read: length bytes of the file from offset into buffer. A run is pending from its start
// until its completion has run (done).
struct SequentialReader::Run {
  std::uint8_t* buffer = nullptr;
  std::uint64_t offset = 0;
  std::uint32_t length = 0;
  std::uint32_t got = 0;
  std::uint32_t osError = 0;
  bool pending = false;
  bool done = false;
};

SequentialReader::SequentialReader(const std::string& fileName, std::uint64_t begin,
                                   std::uint64_t end, const SequentialReaderOptions& options)
    : begin_(begin), end_(std::max(begin, end)), position_(begin), nextReadOffset_(begin) {
  platform::OpenFlags flags;
  flags.sequential = true;
  flags.noBuffering = options.bypassCache;
  flags.overlapped = options.bypassCache;  // asynchronous reads only serve uncached opens
  if (!file_.Open(fileName, flags, &osError_)) {
    status_ = Status::kOpenFailed;
    return;
  }
  runBytes_ = std::max(kAlign, (options.runBytes + kAlign - 1) / kAlign * kAlign);
  growingRunBytes_ = std::min(kFirstRunBytes, runBytes_);
  // Runs start on the alignment (direct transfers must; cached ones copy whole pages); the
  // first span skips the bytes before begin.
  nextReadOffset_ = begin_ / kAlign * kAlign;
  const std::size_t runs = std::max<std::uint32_t>(1, options.runsInFlight);
  if (runs > 1) mode_ = file_.BypassesCache() ? Mode::kAsynchronous : Mode::kReadAheadThread;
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
    if (run->buffer) FreeRunBuffer(run->buffer);
  }
}

std::uint32_t SequentialReader::NextRunLength() {
  const std::uint64_t remaining = end_ - nextReadOffset_;
  std::uint64_t length = std::min<std::uint64_t>(growingRunBytes_, remaining);
  if (file_.BypassesCache()) length = (length + kAlign - 1) / kAlign * kAlign;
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
  if (!file_.ReadAt(run.offset, run.buffer, run.length, &got, &err)) got = 0;
  OnReadCompleted(&run, err, got);
}

bool SequentialReader::StartRun(Run& run) {
  if (nextReadOffset_ >= end_) return false;
  if (!run.buffer) run.buffer = AllocateRunBuffer(runBytes_);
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
  if (platform::StartAsyncRead(file_, run.offset, run.buffer, run.length,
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
    if (!file_.ReadAt(run.offset, run.buffer, run.length, &got, &err)) got = 0;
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
  if (handedOut_) {
    // The previous span's run is free again.
    handedOut_ = false;
    head_ = (head_ + 1) % runs_.size();
    --started_;
    if (hold) changed_.notify_all();
  }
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
    hold->unlock();  // a done run is the caller's until it is freed
  } else {
    StartRuns();
    WaitForRun(run);
  }

  std::uint32_t got = run.got;
  std::uint32_t err = run.osError;
  if (faultHook_) {
    const ReadFault fault = faultHook_(run.offset, run.length);
    if (fault.kind == ReadFault::Short) got = std::min(got, fault.bytes);
    if (fault.kind == ReadFault::Fail) {
      // The bytes before the fault arrived; the read fails from there on.
      got = std::min(got, fault.bytes);
      err = fault.osError;
    }
  }
  const std::uint64_t runEnd = std::min(end_, run.offset + run.length);
  const std::uint64_t readEnd = std::min(runEnd, run.offset + got);
  if (err != 0) {
    deferred_ = Status::kFailed;
    osError_ = err;
  } else if (readEnd < runEnd) {
    deferred_ = Status::kShort;  // the file now ends at readEnd
  }
  if (readEnd <= position_) {
    status_ = deferred_;
    return false;
  }
  span->data = run.buffer + (position_ - run.offset);
  span->size = static_cast<std::uint32_t>(readEnd - position_);
  span->offset = position_;
  position_ = readEnd;
  handedOut_ = true;
  return true;
}

std::unique_ptr<SequentialReader> OpenSequentialReader(BlockFile& file, std::uint64_t begin,
                                                       std::uint64_t end,
                                                       SequentialReaderOptions options) {
  options.bypassCache = file.BypassesSystemCache();
  if (!file.PrefetchAllowed()) options.runsInFlight = 1;  // no read-ahead of any kind
  auto reader = std::make_unique<SequentialReader>(file.FileName(), begin, end, options);
  if (ReadFaultHook hook = file.GetReadFaultHook()) {
    const std::uint32_t shift = file.BlockShift();
    reader->SetFaultHook([hook, shift](std::uint64_t offset, std::uint32_t bytes) -> ReadFault {
      // The run's blocks in order, as synchronous block reads would ask; the first fault wins.
      for (std::uint64_t block = offset >> shift; (block << shift) < offset + bytes; ++block) {
        const ReadFault fault = hook(block, ReadStage::Synchronous);
        if (fault.kind == ReadFault::None) continue;
        const std::uint64_t before = std::max(block << shift, offset) - offset;
        ReadFault run = fault;
        run.bytes = static_cast<std::uint32_t>(
            fault.kind == ReadFault::Short ? std::min<std::uint64_t>(bytes, before + fault.bytes) : before);
        return run;
      }
      return ReadFault{};
    });
  }
  return reader;
}

}  // namespace orvane::engine
