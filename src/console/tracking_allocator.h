// Heap for the console's grid rows, row table, input ring and formatting buffers. It keeps every
// live block in one list so the totals can be read at any time and whatever is still allocated
// is freed when the allocator goes away.
#pragma once
#include <cstddef>

#include "console/console_lock.h"

namespace orvane::console {

class TrackingAllocator {
 public:
  TrackingAllocator();
  ~TrackingAllocator();  // frees every block still in the list
  TrackingAllocator(const TrackingAllocator&) = delete;
  TrackingAllocator& operator=(const TrackingAllocator&) = delete;

  // A block of size bytes aligned to 16, or null for size 0 or when memory is exhausted.
  void* Allocate(std::size_t size);
  // Ignores null.
  void Free(void* block);
  // Reallocate(null, n) allocates; Reallocate(p, 0) frees and returns null; otherwise the block
  // is resized (moved when needed, contents kept up to the smaller size). On failure the old
  // block stays valid and null is returned.
  void* Reallocate(void* block, std::size_t size);

  std::size_t LiveBytes() const;
  std::size_t LiveBlocks() const;

 private:
  // Placed before the caller's bytes; its size keeps the caller's bytes 16-byte aligned.
  struct alignas(16) Header {
    std::size_t size;
    Header* previous;
    Header* next;
  };
  void Link(Header* h);    // under lock_
  void Unlink(Header* h);  // under lock_

  mutable ConsoleLock lock_;  // guards everything below; taken inside the console lock only
  Header sentinel_;           // circular list of live blocks
  std::size_t liveBytes_ = 0;
  std::size_t liveBlocks_ = 0;
};

}  // namespace orvane::console
