// Read-only access to the viewed file: open with sharing, positioned reads, size, times and
// identity. The only file service the engine uses; implemented per OS.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace orvane::platform {

// Open-time flags, in the values the Windows file API uses for them, so callers may keep and
// pass the raw attribute word.
inline constexpr std::uint32_t kFlagOverlapped = 0x40000000u;
inline constexpr std::uint32_t kFlagNoBuffering = 0x20000000u;
inline constexpr std::uint32_t kFlagSequentialScan = 0x08000000u;

struct OpenFlags {
  bool sequential = false;   // access will be mostly front to back
  bool noBuffering = false;  // bypass the system file cache where the file system allows it
  bool overlapped = false;   // the handle is used for asynchronous reads (StartAsyncRead)

  bool operator==(const OpenFlags&) const = default;

  static OpenFlags FromAttributes(std::uint32_t attributes) {
    return {(attributes & kFlagSequentialScan) != 0, (attributes & kFlagNoBuffering) != 0,
            (attributes & kFlagOverlapped) != 0};
  }
};

// What the system knows about an open file that identifies it on its volume.
struct FileInformation {
  std::uint32_t volumeSerial = 0;  // Windows: volume serial number; POSIX: st_dev
  std::uint64_t fileIndex = 0;     // Windows: file index (high:low); POSIX: st_ino
  FileTime creationTime = 0;       // POSIX: birth time where the file system reports it, else 0
  FileTime lastWriteTime = 0;
  std::uint64_t size = 0;
};

// Buffers handed to ReadAt/StartAsyncRead on a file opened with noBuffering must be aligned to
// this, and offsets and lengths must be multiples of it.
inline constexpr std::uint32_t kDirectIoAlignment = 4096;

// An open file, shared for reading and writing with other processes (the viewed file may be
// written while we look at it). Move-only; closes on destruction.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Opens an existing file by its UTF-8 name. On failure returns false and sets *osError.
  bool Open(const std::string& path, OpenFlags flags, std::uint32_t* osError);
  void Close();
  bool IsOpen() const;
  const OpenFlags& Flags() const { return flags_; }
  // True when noBuffering was asked for and took effect.
  bool BypassesCache() const { return bypassesCache_.load(std::memory_order_relaxed); }

  // Reads up to count bytes at offset. A short count happens only at the end of the file.
  bool ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count, std::uint32_t* bytesRead,
              std::uint32_t* osError);
  // Reads count consecutive pieces of pieceBytes each at offset, piece i into buffers[i], as one
  // transfer where the system has one. *bytesRead counts the bytes delivered in order; a short
  // count happens only at the end of the file. Same alignment rules as ReadAt.
  bool ReadAtScatter(std::uint64_t offset, std::uint8_t* const* buffers, std::uint32_t count,
                     std::uint32_t pieceBytes, std::uint32_t* bytesRead, std::uint32_t* osError);
  bool GetSize(std::uint64_t* size, std::uint32_t* osError) const;
  bool GetLastWriteTime(FileTime* time) const;
  bool GetInformation(FileInformation* info) const;

  // The OS handle (a HANDLE or a file descriptor), for the platform's own use.
  std::intptr_t NativeHandle() const { return handle_; }

 private:
  std::intptr_t handle_ = -1;
  OpenFlags flags_{};
  // Cleared by a read that finds the direct way refused, which may be a reader thread's while
  // other threads read the same file or ask BypassesCache.
  std::atomic<bool> bypassesCache_{false};
};

// Test hook: on Windows, position files without SetFilePointerEx (the 1 GiB stepping method used
// where the system lacks it). No effect elsewhere.
void ForceSteppedFilePositioning(bool on);

}  // namespace orvane::platform
