// The block reader's open, read and cache logic. Asynchronous reads live in
// block_file_async.cpp.
#include "engine/block_file.h"

#include <algorithm>
#include <new>

#include "engine/block_copy.h"
#include "engine/block_file_internal.h"
#include "platform/thread.h"

namespace orvane::engine {

namespace {
// Block shifts are clamped to this range, so blocks are 4 KiB (1 << 12) to 1 MiB (1 << 20).
constexpr std::uint32_t kMinBlockShift = 12;
constexpr std::uint32_t kMaxBlockShift = 20;
// At least two blocks, so TakeBuffer can skip the pinned block and still find a buffer to evict.
constexpr std::uint64_t kMinCacheBlocks = 2;
// Most blocks one synchronous read brings in (with 8 KiB blocks: 512 KiB per system call).
constexpr std::uint64_t kMaxRunBlocks = 64;
}  // namespace

// Buffers come with the platform's direct-I/O alignment; every one must be released through
// FreeBlockBuffer, because aligned new must be matched by aligned delete.
std::uint8_t* AllocateBlockBuffer(std::uint32_t size) {
  return static_cast<std::uint8_t*>(
      ::operator new(size, std::align_val_t{platform::kDirectIoAlignment}));
}

void FreeBlockBuffer(std::uint8_t* buffer) {
  ::operator delete(buffer, std::align_val_t{platform::kDirectIoAlignment});
}

// Members are initialised in declaration order, and blockShift_ is declared before blockSize_ and
// blockMask_, which are derived from it. The lock starts held and is released at each exit.
BlockFile::BlockFile(std::string fileName, std::uint32_t blockShift, std::uint32_t cacheBytes,
                     std::uint32_t desiredAccess, std::uint32_t shareMode,
                     std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes,
                     bool prefetch)
    : lock_(/*startHeld=*/true),
      fileName_(std::move(fileName)),
      blockShift_(std::clamp(blockShift, kMinBlockShift, kMaxBlockShift)),
      blockSize_(1u << blockShift_),
      blockMask_(blockSize_ - 1),
      link_(std::make_shared<AsyncLink>()),
      desiredAccess_(desiredAccess),
      shareMode_(shareMode),
      creationDisposition_(creationDisposition),
      flagsAndAttributes_(flagsAndAttributes),
      prefetch_(prefetch),
      creatorThread_(platform::CurrentThreadId()) {
  // Rounds the byte budget up to whole blocks. For example, 2 MiB with shift 13 gives (2097152 +
  // 8191) >> 13 = 256 blocks, while 0 bytes would give 0 and is raised to 2.
  cacheBlocks_ = std::max(kMinCacheBlocks, (std::uint64_t{cacheBytes} + blockMask_) >> blockShift_);
  platform::OpenFlags flags = platform::OpenFlags::FromAttributes(flagsAndAttributes);
  flags.overlapped = false;
  std::uint32_t err = 0;
  // On failure the cache is never built and size and block count stay 0. The range checks in Read,
  // Seek, LoadBlock, LoadSpan and Prefetch then turn away requests before the cache is touched.
  if (!file_.Open(fileName_, flags, &err)) {
    SetStatus(BlockFileStatus::OpenFailed, err);
    lock_.Unlock();
    return;
  }
  // The second handle serves asynchronous reads; without it prefetching just does nothing.
  flags.overlapped = true;
  // A handle that failed to open is closed, so link_->file.IsOpen() is false and Prefetch returns
  // early.
  if (!link_->file.Open(fileName_, flags, &err)) link_->file.Close();

  std::uint64_t size = 0;
  // If the size cannot be read, it stays 0 and the file has no blocks.
  if (file_.GetSize(&size, &err)) size_.store(size, std::memory_order_release);
  platform::FileTime time = 0;
  if (file_.GetLastWriteTime(&time)) lastWriteTime_.store(time, std::memory_order_release);
  // Must run after the size is stored, since the block count is derived from it. It takes the lock
  // this thread already holds.
  ResetCache();
  lock_.Unlock();
}

// Pending reads are finished or detached before DropAllBlocks frees the buffers they target.
BlockFile::~BlockFile() {
  lock_.Lock();
  WaitPending();
  DropAllBlocks();
  file_.Close();
  lock_.Unlock();
}

platform::ReadOnlyFile& BlockFile::GetHandle() { return file_; }

std::unique_ptr<BlockFile> BlockFile::Clone(std::uint32_t cacheBytes) {
  OwnerLock::Guard guard(lock_);
  // 0 means the current capacity in bytes, capped at the largest multiple of the block size that
  // fits in 32 bits (0xFFFFE000 with shift 13). For example, 256 blocks << 13 is 2 MiB, which
  // rounds back to 256 blocks.
  if (cacheBytes == 0)
    cacheBytes = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(cacheBlocks_ << blockShift_, 0xFFFFFFFFu & ~blockMask_));
  // Built on the calling thread, which therefore becomes the clone's creator thread for
  // asynchronous reads.
  auto clone = std::make_unique<BlockFile>(fileName_, blockShift_, cacheBytes, desiredAccess_,
                                           shareMode_, creationDisposition_, flagsAndAttributes_,
                                           prefetch_);
  clone->SetReadFaultHook(faultHook_);
  return clone;
}

// The error is stored before the status, so a lock-free reader that acquires the new status sees
// the error written with it.
void BlockFile::SetStatus(BlockFileStatus status, std::uint32_t osError) {
  osError_.store(osError, std::memory_order_release);
  status_.store(status, std::memory_order_release);
}

// The file bytes inside a block. For example, size 20000 with shift 13: block 2 starts at 16384
// and holds 3616 bytes, and block 3 holds 0.
std::uint32_t BlockFile::ExpectedBytes(std::uint64_t block) const {
  const std::uint64_t start = block << blockShift_;
  const std::uint64_t size = GetSize();
  return start >= size ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(blockSize_, size - start));
}

bool BlockFile::Read(void* destination, std::uint64_t count, std::uint64_t* bytesRead) {
  OwnerLock::Guard guard(lock_);
  if (bytesRead) *bytesRead = 0;
  // Returns before any status is set, so the previous status stays.
  if (count == 0) return true;
  const std::uint64_t size = GetSize();
  if (position_ >= size) {
    SetStatus(BlockFileStatus::EndOfFile);
    return false;
  }
  // A read crossing the end is shortened to the bytes that exist.
  count = std::min(count, size - position_);
  const std::uint64_t first = position_ >> blockShift_;
  // For example, position 8000 with count 500 at shift 13 spans blocks 0 to 8499 >> 13 = 1. It
  // copies 192 bytes from offset 8000 of block 0, then 308 from block 1.
  const std::uint64_t last = (position_ + count - 1) >> blockShift_;
  auto* out = static_cast<std::uint8_t*>(destination);
  std::uint64_t remaining = count;
  for (std::uint64_t block = first; block <= last; ++block) {
    const std::uint8_t* data = nullptr;
    // Earlier blocks may already have been copied into destination, even though position_ does not
    // move.
    if (!GetBlock(block, &data)) return false;  // status ReadFailed, position unchanged
    const std::uint32_t offset = block == first ? static_cast<std::uint32_t>(position_ & blockMask_) : 0;
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(blockSize_ - offset, remaining));
    BlockCopy(out, data + offset, n);
    out += n;
    remaining -= n;
  }
  position_ += count;
  if (bytesRead) *bytesRead = count;
  SetStatus(BlockFileStatus::Ok);
  return true;
}

bool BlockFile::Seek(std::uint64_t position) {
  OwnerLock::Guard guard(lock_);
  // position == size is rejected too, so an empty file accepts no position at all.
  if (position >= GetSize()) {
    SetStatus(BlockFileStatus::OutOfRange);
    return false;
  }
  position_ = position;
  SetStatus(BlockFileStatus::Ok);
  return true;
}

std::uint64_t BlockFile::Tell() {
  OwnerLock::Guard guard(lock_);
  return position_;
}

// Queries the handle directly without the lock and does not touch the recorded size.
std::uint64_t BlockFile::DiskSize() const {
  std::uint64_t size = 0;
  std::uint32_t err = 0;
  if (!file_.IsOpen() || !file_.GetSize(&size, &err)) return 0;
  return size;
}

platform::FileTime BlockFile::DiskLastWriteTime() const {
  platform::FileTime time = 0;
  if (!file_.IsOpen() || !file_.GetLastWriteTime(&time)) return 0;
  return time;
}

void BlockFile::RefreshSize() {
  OwnerLock::Guard guard(lock_);
  std::uint64_t size = 0;
  std::uint32_t err = 0;
  if (!file_.IsOpen() || !file_.GetSize(&size, &err)) return;
  // An unchanged size keeps every cached block, even if the contents were rewritten.
  const std::uint64_t previous = size_.exchange(size, std::memory_order_acq_rel);
  if (previous != size) ResetCache();
}

void BlockFile::RefreshTime() {
  OwnerLock::Guard guard(lock_);
  platform::FileTime time = 0;
  if (file_.IsOpen() && file_.GetLastWriteTime(&time))
    lastWriteTime_.store(time, std::memory_order_release);
}

void BlockFile::ResetCache() {
  OwnerLock::Guard guard(lock_);
  // Pending reads must be settled before DropAllBlocks frees buffers they may be writing into.
  WaitPending();
  DropAllBlocks();
  // Rounds up to whole blocks. For example, size 20000 with shift 13 gives 3 blocks.
  blockCount_ = (GetSize() + blockMask_) >> blockShift_;
  cache_ = std::make_unique<BlockCache>(static_cast<std::uint32_t>(cacheBlocks_));
  pinned_ = BlockCache::kNone;
}

// Frees every entry's buffer, not-ready ones included, so each caller waits for pending reads
// first.
void BlockFile::DropAllBlocks() {
  if (!cache_) return;
  cache_->ForEach([](std::uint64_t, BlockEntry& e) { FreeBlockBuffer(e.buffer); });
  cache_.reset();
  pinned_ = BlockCache::kNone;
}

std::uint8_t* BlockFile::TakeBuffer(bool forPrefetch, std::uint64_t held) {
  for (;;) {
    // held counts buffers taken but not yet inserted. With capacity 4 and 2 cached blocks, held 1
    // gets a fresh buffer, while held 2 must evict.
    if (cache_->Count() + held < cacheBlocks_) return AllocateBlockBuffer(blockSize_);
    std::uint64_t victim = cache_->Oldest();
    while (victim != BlockCache::kNone && victim == pinned_) victim = cache_->NewerThan(victim);
    if (victim == BlockCache::kNone) return nullptr;  // only with a one-block cache, never made
    BlockEntry* e = cache_->Find(victim);
    if (!e->ready) {
      if (forPrefetch) return nullptr;
      // After WaitPending the victim may be ready or gone from the cache, so the search starts
      // over.
      WaitPending();  // the buffer is being written: let every read finish, then look again
      continue;
    }
    if (forPrefetch && !e->used) return nullptr;  // would throw away read-ahead nobody used yet
    std::uint8_t* buffer = e->buffer;
    // The evicted block's buffer is reused as is, with no free and no new allocation.
    cache_->Remove(victim);
    return buffer;
  }
}

bool BlockFile::ReadBlockNow(std::uint64_t block, bool coalesce) {
  // Near the end of the file the run shrinks. For example, with 3 blocks, block 2 gets a run of 1;
  // with a 256-block cache, the run is min(64, 128, blocks left). Callers have checked block <
  // blockCount_, so the subtraction cannot wrap.
  const std::uint64_t maxRun =
      coalesce && file_.Flags().sequential
          ? std::min({kMaxRunBlocks, std::max<std::uint64_t>(1, cacheBlocks_ / 2), blockCount_ - block})
          : 1;
  return ReadRun(block, maxRun, /*forSpan=*/false);
}

bool BlockFile::ReadRun(std::uint64_t block, std::uint64_t maxRun, bool forSpan) {
  // The hook is asked before a buffer is taken. A Fail fault then gives the fresh buffer straight
  // back.
  const ReadFault fault = AskFaultHook(block, ReadStage::Synchronous);
  std::uint8_t* buffer = TakeBuffer(false);
  if (fault.kind == ReadFault::Fail) {
    FreeBlockBuffer(buffer);
    readError_ = fault.osError;
    return false;
  }
  // The run: this block, then followers that are neither cached nor pending, that the fault
  // hook leaves alone (a faulted block is read by itself when asked for) and that can have a
  // buffer (read-ahead: without evicting read-ahead nobody used yet).
  runBuffers_.clear();
  runBuffers_.push_back(buffer);
  while (runBuffers_.size() < maxRun) {
    const std::uint64_t next = block + runBuffers_.size();
    // Find also sees pending entries. The run stops at the first block that is cached, pending or
    // faulted, so it covers one contiguous stretch of the file.
    if (cache_->Find(next) || AskFaultHook(next, ReadStage::Synchronous).kind != ReadFault::None)
      break;
    // Ordinary reads take followers' buffers as read-ahead would: they never wait and never evict
    // unused read-ahead. LoadSpan's followers may do both.
    std::uint8_t* extra = TakeBuffer(/*forPrefetch=*/!forSpan, runBuffers_.size());
    if (!extra) break;
    runBuffers_.push_back(extra);
  }
  const auto run = static_cast<std::uint32_t>(runBuffers_.size());

  std::uint32_t total = 0, err = 0;
  // Scatters the transfer into the run's buffers, blockSize_ bytes each, starting at the first
  // block's file offset.
  bool ok = file_.ReadAtScatter(block << blockShift_, runBuffers_.data(), run, blockSize_, &total,
                                &err);
  if (!ok && run > 1) {
    // A failure somewhere in the run must not fail this block: read it alone.
    for (std::uint32_t i = 1; i < run; ++i) FreeBlockBuffer(runBuffers_[i]);
    runBuffers_.clear();
    total = 0;
    ok = file_.ReadAt(block << blockShift_, buffer, blockSize_, &total, &err);
    return FinishBlockRead(block, buffer, ok, std::min(total, blockSize_), err, fault);
  }
  // Followers in order while each is complete; the rest are freed (read again when asked for).
  std::uint32_t i = 1;
  for (; ok && i < run; ++i) {
    const std::uint64_t start = std::uint64_t{i} << blockShift_;
    // For example, with run 3, block size 8192 and total 20000, follower 1 gets 8192 bytes and
    // follower 2 gets 3616. Follower 2 is kept only if it is the file's last block.
    const std::uint32_t got =
        total > start ? static_cast<std::uint32_t>(std::min<std::uint64_t>(blockSize_, total - start)) : 0;
    // got == 0 also rejects a follower lying wholly past the recorded end.
    if (got < ExpectedBytes(block + i) || got == 0) break;
    // A follower enters as used only for LoadSpan; otherwise it is unused read-ahead that Prefetch
    // will not evict.
    cache_->Insert(block + i, BlockEntry{runBuffers_[i], true, forSpan, got, nullptr});
  }
  // Followers after the first incomplete one are freed. Here, !ok can only mean run == 1, so
  // nothing is left to free.
  for (; i < run; ++i) FreeBlockBuffer(runBuffers_[i]);
  runBuffers_.clear();
  return FinishBlockRead(block, buffer, ok, std::min(total, blockSize_), err, fault);
}

bool BlockFile::FinishBlockRead(std::uint64_t block, std::uint8_t* buffer, bool ok,
                                std::uint32_t got, std::uint32_t err, const ReadFault& fault) {
  // A Short fault cuts the delivered count to the hook's byte number.
  if (ok && fault.kind == ReadFault::Short) got = std::min(got, fault.bytes);
  // A block that ends before the recorded size says it should (the file shrank, or a read came
  // back short) is a failed read: its missing bytes must never be handed out.
  if (ok && got < ExpectedBytes(block)) {
    ok = false;
    err = platform::kErrorHandleEof;
  }
  if (!ok) {
    FreeBlockBuffer(buffer);
    readError_ = err;
    return false;
  }
  // Entered last, so it is the most recently used of the run.
  cache_->Insert(block, BlockEntry{buffer, true, true, got, nullptr});
  return true;
}

bool BlockFile::LoadBlock(std::uint64_t block, bool asynchronous) {
  OwnerLock::Guard guard(lock_);
  if (block >= blockCount_) {
    SetStatus(BlockFileStatus::OutOfRange);
    return false;
  }
  // A pending block counts as present.
  bool ok = cache_->Find(block) != nullptr;
  // If the asynchronous read cannot start, the block is read synchronously instead.
  if (!ok && asynchronous) ok = StartAsyncBlockRead(block);
  if (!ok) ok = ReadBlockNow(block);
  // Set even when the read failed. GetBlock turns a failure into ReadFailed using readError_.
  SetStatus(BlockFileStatus::Ok);
  return ok;
}

bool BlockFile::PeekBlock(std::uint64_t block, const std::uint8_t** data, std::uint32_t* validBytes) {
  OwnerLock::Guard guard(lock_);
  BlockEntry* e = cache_->Find(block);
  if (!e) return false;
  if (!e->ready) {
    // Waiting runs completions that change the cache, so the entry is looked up again.
    if (!WaitForBlock(block)) return false;  // a failed read has left the cache
    e = cache_->Find(block);
  }
  e->used = true;
  cache_->Touch(block);
  // Pinning the block keeps TakeBuffer from evicting it while the caller holds the pointer.
  pinned_ = block;
  *data = e->buffer;
  // The count comes from the recorded size, not from the entry.
  if (validBytes) *validBytes = ExpectedBytes(block);
  return true;
}

bool BlockFile::GetBlock(std::uint64_t block, const std::uint8_t** data, std::uint32_t* validBytes) {
  OwnerLock::Guard guard(lock_);
  // Two rounds: a block whose asynchronous read failed leaves the cache while PeekBlock waits
  // for it, and is then read synchronously.
  for (int round = 0; round < 2; ++round) {
    if (!LoadBlock(block, false)) {
      // An OutOfRange status from LoadBlock is kept; any other failure reports the last system
      // error.
      if (Status() != BlockFileStatus::OutOfRange) SetStatus(BlockFileStatus::ReadFailed, readError_);
      return false;
    }
    if (PeekBlock(block, data, validBytes)) return true;
  }
  SetStatus(BlockFileStatus::ReadFailed, readError_);
  return false;
}

bool BlockFile::LoadSpan(std::uint64_t offset, std::uint64_t bytes) {
  OwnerLock::Guard guard(lock_);
  const std::uint64_t size = GetSize();
  if (bytes == 0 || offset >= size) return true;
  const std::uint64_t first = offset >> blockShift_;
  // For example, offset 10000, bytes 50000, size 40000, shift 13, 256-block cache: the bytes are
  // clamped to 30000, the last byte 39999 lies in block 4, and the block count is 5. That loads
  // blocks 1 to 4.
  const std::uint64_t end = std::min({blockCount_, ((std::min(bytes, size - offset) + offset - 1) >> blockShift_) + 1,
                                      first + std::max<std::uint64_t>(1, cacheBlocks_ / 2)});
  for (std::uint64_t block = first; block < end;) {
    // Faulted blocks are skipped here; GetBlock reads them one at a time.
    if (cache_->Find(block) || AskFaultHook(block, ReadStage::Synchronous).kind != ReadFault::None) {
      ++block;
      continue;
    }
    std::uint64_t run = 1;
    while (block + run < end && !cache_->Find(block + run)) ++run;
    if (!ReadRun(block, run, /*forSpan=*/true)) return false;
    // Followers that entered the cache are passed over by Find on later rounds.
    ++block;  // followers the run could not take are read by the next round
  }
  return true;
}

void BlockFile::Prefetch(std::uint64_t byteOffset) {
  OwnerLock::Guard guard(lock_);
  const std::uint64_t block = byteOffset >> blockShift_;
  // Checked in order, so an unopened file (block count 0) returns before cache_ is touched.
  if (block >= blockCount_ || !prefetch_ || platform::CurrentThreadId() != creatorThread_ ||
      !link_->file.IsOpen() || cache_->Find(block))
    return;
  StartAsyncBlockRead(block);  // a read-ahead that cannot start is simply not made
}

std::uint64_t BlockFile::BlockCount() {
  OwnerLock::Guard guard(lock_);
  return blockCount_;
}

std::string BlockFile::FileName() {
  OwnerLock::Guard guard(lock_);
  return fileName_;
}

std::int32_t BlockFile::PendingReads() {
  OwnerLock::Guard guard(lock_);
  return pending_;
}

std::uint64_t BlockFile::MemoryUsage() {
  OwnerLock::Guard guard(lock_);
  const std::uint64_t cached = cache_ ? cache_->Count() : 0;
  // Fixed costs, plus a cost per cache slot for the whole capacity, plus buffer bytes for the
  // blocks present. For example, 8 KiB blocks, 256 slots and 10 cached blocks give 95704.
  return 24 + 53 * cacheBlocks_ + std::uint64_t{blockSize_} * cached + 192;
}

std::uint64_t BlockFile::FullCacheMemoryUsage() const {
  // The same formula with every slot holding a buffer: 2110936 for 256 slots of 8 KiB.
  return 24 + 53 * cacheBlocks_ + std::uint64_t{blockSize_} * cacheBlocks_ + 192;
}

void BlockFile::SetReadFaultHook(ReadFaultHook hook) {
  OwnerLock::Guard guard(lock_);
  faultHook_ = std::move(hook);
}

ReadFaultHook BlockFile::GetReadFaultHook() {
  OwnerLock::Guard guard(lock_);
  return faultHook_;
}

ReadFault BlockFile::AskFaultHook(std::uint64_t block, ReadStage stage) const {
  // Without a hook, the default ReadFault (kind None) lets every read proceed.
  return faultHook_ ? faultHook_(block, stage) : ReadFault{};
}

std::unique_ptr<BlockFile> OpenForViewing(const std::string& fileName, const BlockFileSettings& s) {
  const auto cacheBytes = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{s.fileCacheSizeKB} * 1024, 0xFFFFF000u));
  auto open = [&](std::uint32_t flags) {
    return std::make_unique<BlockFile>(fileName, s.blockSizeLog2, cacheBytes, kGenericRead,
                                       kShareReadWrite, kOpenExisting, flags, s.prefetching);
  };
  // A first open learns the size, which decides whether the system cache is bypassed.
  std::uint64_t size = 0;
  {
    // The probe is destroyed at the end of this scope, before the final open. A probe that failed
    // is returned so its status can be read.
    auto probe = open(0);
    if (probe->Status() != BlockFileStatus::Ok) return probe;
    size = probe->GetSize();
  }
  std::uint32_t flags = platform::kFlagSequentialScan;
  // With the default 20480 KB the threshold is 20 MiB, so a 30 MiB file is read with the system
  // cache bypassed.
  if (s.allowNonCached && size >= std::uint64_t{s.nonCachedMinSizeKB} * 1024)
    flags |= platform::kFlagNoBuffering;
  return open(flags);
}

bool HasChanged(const BlockFile& file) {
  // Uses only lock-free queries, so it may be called from any thread.
  return file.DiskSize() != file.GetSize() || file.DiskLastWriteTime() != file.GetLastWriteTime();
}

}  // namespace orvane::engine
