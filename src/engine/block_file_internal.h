// Pieces of the block reader shared by its source files.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/block_file.h"
#include "platform/file.h"

namespace orvane::engine {

// Block buffers: blockSize bytes aligned for unbuffered (direct) reads.
std::uint8_t* AllocateBlockBuffer(std::uint32_t size);
void FreeBlockBuffer(std::uint8_t* buffer);

// The meeting point of a BlockFile and the completions of its asynchronous reads. A completion
// runs on the creator thread inside RunCompletions and touches only this (never the BlockFile,
// which may be waiting on another lock or gone): it files its record as completed, or, when the
// record was detached, frees the record and its buffer. The owner applies completed records
// under its own lock. Kept alive by the owner and by every outstanding record.
struct BlockFile::AsyncLink {
  // The handle the asynchronous reads use (overlapped); absent when it could not be opened.
  // Closed when the last of the object and its outstanding reads lets go of the link.
  platform::ReadOnlyFile file;
  std::mutex mutex;  // guards completed and every record's completed/detached flags
  std::vector<AsyncReadRecord*> completed;
};

// One outstanding asynchronous read of a block into buffer.
struct BlockFile::AsyncReadRecord {
  std::shared_ptr<AsyncLink> link;
  std::uint64_t block = 0;
  std::uint8_t* buffer = nullptr;
  // Set by the completion under link->mutex.
  bool completed = false;
  std::uint32_t osError = 0;
  std::uint32_t bytesRead = 0;
  // Set by the owner under link->mutex when it gave up waiting (see WaitPending): the record then
  // owns buffer, and the completion frees both.
  bool detached = false;
};

}  // namespace orvane::engine
