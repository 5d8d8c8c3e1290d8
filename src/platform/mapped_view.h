// Reading a range of a file where the system caches it, without copying it: a read-only mapping
// of the range, and a guard to read it under.
//
// A mapped page that the file no longer covers (it was truncated under the mapping) cannot be
// read: the system raises a fault. ReadMapped turns such a fault into a return: the reading
// function ends at the faulting instruction, as a read would come back short, and ReadMapped
// says so. Whatever the function was doing at that moment is left as it was, so a function run
// under the guard must touch mapped bytes only where its own state is whole: never while it
// holds a lock or is in the middle of an allocation, and its results up to the fault are to be
// treated as unreliable (its caller discards them or resets them).
//
// Windows keeps its plain reads: Supported() is false there and Map always fails.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/file.h"

namespace orvane::platform {

class MappedView {
 public:
  // Whether this system maps files for reading (else Map always fails).
  static bool Supported();

  MappedView() = default;
  ~MappedView() { Unmap(); }
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;

  // Maps [offset, offset + length) of the open file read-only; offset must be a multiple of
  // kDirectIoAlignment. The pages already cached are entered at once. Replaces an earlier
  // mapping. False when the system refuses (or cannot map files).
  bool Map(const ReadOnlyFile& file, std::uint64_t offset, std::uint32_t length);
  void Unmap();
  const std::uint8_t* Data() const { return data_; }
  std::uint32_t Length() const { return length_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint32_t length_ = 0;
};

// Runs read(context) on this thread. A fault reading mapped bytes in [begin, begin + length)
// (rounded out to whole pages) inside it ends it at once: false then, true when it returned.
bool ReadMapped(const void* begin, std::size_t length, void (*read)(void*), void* context);

template <typename Read>
bool ReadMapped(const void* begin, std::size_t length, Read&& read) {
  return ReadMapped(begin, length, [](void* context) { (*static_cast<Read*>(context))(); },
                    static_cast<void*>(&read));
}

}  // namespace orvane::platform
