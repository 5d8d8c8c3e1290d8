// The block reader's asynchronous reads: starting them, waiting for them and applying their
// completions.
#include <algorithm>
#include <vector>

#include "engine/block_file.h"
#include "engine/block_file_internal.h"
#include "platform/async_read.h"
#include "platform/thread.h"

namespace orvane::engine {

namespace {
// How long one wait for completions may last before pending is looked at again.
constexpr std::uint32_t kCompletionWaitMs = 100;
}  // namespace

bool BlockFile::StartAsyncBlockRead(std::uint64_t block) {
  // Completions are delivered to the starting thread only; the creator is the one that waits.
  if (!link_->file.IsOpen() || platform::CurrentThreadId() != creatorThread_) return false;
  const ReadFault fault = AskFaultHook(block, ReadStage::StartAsync);
  if (fault.kind == ReadFault::Fail) {
    SetStatus(BlockFileStatus::ReadFailed, fault.osError);
    return false;
  }
  std::uint8_t* buffer = TakeBuffer(/*forPrefetch=*/true);
  if (!buffer) return false;
  auto* record = new AsyncReadRecord{link_, block, buffer};
  cache_->Insert(block, BlockEntry{buffer, false, false, 0, record});
  std::uint32_t err = 0;
  if (!platform::StartAsyncRead(link_->file, block << blockShift_, buffer, blockSize_,
                                &BlockFile::OnReadCompleted, record, &err)) {
    cache_->Remove(block);
    FreeBlockBuffer(buffer);
    delete record;
    SetStatus(BlockFileStatus::ReadFailed, err);
    return false;
  }
  ++pending_;
  return true;
}

void BlockFile::OnReadCompleted(void* context, std::uint32_t osError, std::uint32_t bytesRead) {
  auto* record = static_cast<AsyncReadRecord*>(context);
  const std::shared_ptr<AsyncLink> link = record->link;  // outlives the record below
  std::unique_lock hold(link->mutex);
  if (record->detached) {
    hold.unlock();
    FreeBlockBuffer(record->buffer);
    delete record;
    return;
  }
  record->completed = true;
  record->osError = osError;
  record->bytesRead = bytesRead;
  link->completed.push_back(record);
}

void BlockFile::ApplyCompletions() {
  std::vector<AsyncReadRecord*> done;
  {
    std::lock_guard hold(link_->mutex);
    done.swap(link_->completed);
  }
  for (AsyncReadRecord* record : done) ApplyCompletion(record);
}

void BlockFile::ApplyCompletion(AsyncReadRecord* record) {
  const std::uint64_t block = record->block;
  std::uint32_t err = record->osError;
  std::uint32_t got = err == 0 ? record->bytesRead : 0;
  delete record;
  --pending_;
  const ReadFault fault = AskFaultHook(block, ReadStage::CompleteAsync);
  if (fault.kind == ReadFault::Fail) err = fault.osError, got = 0;
  if (fault.kind == ReadFault::Short) got = std::min(got, fault.bytes);
  if (err == platform::kErrorHandleEof) SetStatus(BlockFileStatus::EndOfFile, err);

  // Pending blocks are never evicted, so the entry is still there and still this read's.
  BlockEntry* e = cache_->Find(block);
  if (!e) return;
  if (err != 0 || got < ExpectedBytes(block)) {
    // A read-ahead that failed or came back short is forgotten; whoever needs the block reads
    // it synchronously and sees the error then.
    readError_ = err ? err : platform::kErrorHandleEof;
    FreeBlockBuffer(e->buffer);
    cache_->Remove(block);
    if (pinned_ == block) pinned_ = BlockCache::kNone;
    return;
  }
  e->ready = true;
  e->record = nullptr;
  e->validBytes = got;
}

void BlockFile::WaitPending() {
  OwnerLock::Guard guard(lock_);
  ApplyCompletions();
  if (pending_ > 0 && platform::CurrentThreadId() != creatorThread_) {
    DetachPending();
    return;
  }
  while (pending_ > 0) {
    platform::RunCompletions(kCompletionWaitMs);
    ApplyCompletions();
  }
}

bool BlockFile::WaitForBlock(std::uint64_t block) {
  for (;;) {
    ApplyCompletions();
    const BlockEntry* e = cache_->Find(block);
    if (!e) return false;
    if (e->ready) return true;
    if (platform::CurrentThreadId() != creatorThread_) {
      DetachPending();
      e = cache_->Find(block);
      return e && e->ready;
    }
    platform::RunCompletions(kCompletionWaitMs);
  }
}

void BlockFile::DetachPending() {
  std::vector<std::uint64_t> detached;
  {
    std::lock_guard hold(link_->mutex);
    cache_->ForEach([&](std::uint64_t block, BlockEntry& e) {
      if (!e.ready && !e.record->completed) {
        e.record->detached = true;  // the record now owns the buffer
        detached.push_back(block);
      }
    });
  }
  for (std::uint64_t block : detached) {
    cache_->Remove(block);
    if (pinned_ == block) pinned_ = BlockCache::kNone;
    --pending_;
  }
  ApplyCompletions();  // the ones that had completed meanwhile
}

}  // namespace orvane::engine
