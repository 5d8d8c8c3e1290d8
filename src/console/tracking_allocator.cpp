/*
 * Each block is allocated with a Header in front of the caller's bytes and linked into a circular
 * list around sentinel_, which also keeps the running totals. Allocate and Free make the heap call
 * outside lock_ and take the lock only to link or unlink. Reallocate is built from those two. The
 * destructor walks the list to release whatever callers never freed.
 */
#include "console/tracking_allocator.h"

#include <cstring>
#include <new>

namespace orvane::console {

namespace {
constexpr std::align_val_t kAlignment{16};
}

// An empty list is the sentinel pointing at itself both ways, so Link and Unlink need no null
// checks.
TrackingAllocator::TrackingAllocator() {
  sentinel_.size = 0;
  sentinel_.previous = &sentinel_;
  sentinel_.next = &sentinel_;
}

// Any block handed out earlier dangles once this has run.
TrackingAllocator::~TrackingAllocator() {
  ScopedConsoleLock hold(lock_);
  Header* h = sentinel_.next;
  while (h != &sentinel_) {
    Header* next = h->next;
    ::operator delete(h, kAlignment);
    h = next;
  }
  sentinel_.previous = sentinel_.next = &sentinel_;
  liveBytes_ = liveBlocks_ = 0;
}

void TrackingAllocator::Link(Header* h) {
  h->previous = sentinel_.previous;
  h->next = &sentinel_;
  sentinel_.previous->next = h;
  sentinel_.previous = h;
  liveBytes_ += h->size;
  ++liveBlocks_;
}

void TrackingAllocator::Unlink(Header* h) {
  h->previous->next = h->next;
  h->next->previous = h->previous;
  liveBytes_ -= h->size;
  --liveBlocks_;
}

void* TrackingAllocator::Allocate(std::size_t size) {
  // Rejects a size for which adding the header would wrap around.
  if (size == 0 || size > static_cast<std::size_t>(-1) - sizeof(Header)) return nullptr;
  void* raw = ::operator new(sizeof(Header) + size, kAlignment, std::nothrow);
  if (!raw) return nullptr;
  Header* h = static_cast<Header*>(raw);
  h->size = size;
  ScopedConsoleLock hold(lock_);
  Link(h);
  // h + 1 is the first byte past the header; Free gets the header back by stepping one Header back
  // from the block.
  return h + 1;
}

void TrackingAllocator::Free(void* block) {
  if (!block) return;
  Header* h = static_cast<Header*>(block) - 1;
  {
    ScopedConsoleLock hold(lock_);
    Unlink(h);
  }
  ::operator delete(h, kAlignment);
}

void* TrackingAllocator::Reallocate(void* block, std::size_t size) {
  if (!block) return Allocate(size);
  if (size == 0) {
    Free(block);
    return nullptr;
  }
  Header* old = static_cast<Header*>(block) - 1;
  // Shrinking keeps the block and only lowers the recorded size and liveBytes_.
  if (size <= old->size) {  // shrink in place
    ScopedConsoleLock hold(lock_);
    liveBytes_ -= old->size - size;
    old->size = size;
    return block;
  }
  void* grown = Allocate(size);
  if (!grown) return nullptr;
  std::memcpy(grown, block, old->size);
  Free(block);
  return grown;
}

std::size_t TrackingAllocator::LiveBytes() const {
  ScopedConsoleLock hold(lock_);
  return liveBytes_;
}

std::size_t TrackingAllocator::LiveBlocks() const {
  ScopedConsoleLock hold(lock_);
  return liveBlocks_;
}

}  // namespace orvane::console
