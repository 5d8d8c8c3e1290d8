// Windows read-only files: CreateFileW with read/write sharing and the caller's flags; reads
// position the handle (SetFilePointerEx when kernel32 has it, else 1 GiB steps of
// SetFilePointer) and ReadFile.
#include <windows.h>

#include <atomic>
#include <utility>

#include "platform/file.h"
#include "platform/win32/wide.h"

namespace orvane::platform {

namespace {

std::atomic<bool> g_forceStepped{false};

using SetFilePointerExFn = BOOL(WINAPI*)(HANDLE, LARGE_INTEGER, PLARGE_INTEGER, DWORD);

// kernel32's SetFilePointerEx, null where the system lacks it.
SetFilePointerExFn Kernel32SetFilePointerEx() {
  static const SetFilePointerExFn fn = [] {
    HMODULE k32 = GetModuleHandleA("kernel32.dll");
    return k32 ? reinterpret_cast<SetFilePointerExFn>(
                     reinterpret_cast<void*>(GetProcAddress(k32, "SetFilePointerEx")))
               : nullptr;
  }();
  return fn;
}

// The 64-bit positioning call, or null when the stepping method must be used.
SetFilePointerExFn LookUpSetFilePointerEx() {
  return g_forceStepped.load() ? nullptr : Kernel32SetFilePointerEx();
}

// SetFilePointer as Windows runs it. Without the high word, Windows refuses a move whose new
// position does not fit in 32 bits; Wine allows it, which would hide a caller that omits the
// high word. While the stepping method is forced (tests), that rule is applied here as well.
DWORD MoveFilePointer(HANDLE h, LONG low, PLONG high, DWORD method) {
  const SetFilePointerExFn ex = Kernel32SetFilePointerEx();
  if (g_forceStepped.load() && high == nullptr && ex) {
    LARGE_INTEGER zero{};
    LARGE_INTEGER current{};
    if (method == FILE_CURRENT && !ex(h, zero, &current, FILE_CURRENT)) return INVALID_SET_FILE_POINTER;
    const LONGLONG base = method == FILE_CURRENT ? current.QuadPart : 0;
    if (method != FILE_END && base + low > LONGLONG{0xFFFFFFFE}) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
    }
  }
  return SetFilePointer(h, low, high, method);
}

// Moves the file pointer to an absolute offset. Without SetFilePointerEx: rewind, then move
// forward in steps of 1 GiB, then the remainder, each relative to the current position. Each
// move passes the high word of its distance (always 0 here), which lets the position pass 4 GiB.
bool PositionAt(HANDLE h, std::uint64_t offset) {
  if (SetFilePointerExFn ex = LookUpSetFilePointerEx()) {
    LARGE_INTEGER li;
    li.QuadPart = static_cast<LONGLONG>(offset);
    return ex(h, li, nullptr, FILE_BEGIN) != 0;
  }
  auto move = [h](LONG distance, DWORD method) {
    LONG high = 0;
    SetLastError(NO_ERROR);
    DWORD r = MoveFilePointer(h, distance, &high, method);
    return !(r == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
  };
  if (!move(0, FILE_BEGIN)) return false;
  constexpr std::uint64_t kStep = 0x40000000u;
  std::uint64_t remaining = offset;
  while (remaining >= kStep) {
    if (!move(static_cast<LONG>(kStep), FILE_CURRENT)) return false;
    remaining -= kStep;
  }
  return remaining == 0 || move(static_cast<LONG>(remaining), FILE_CURRENT);
}

FileTime ToFileTime(const FILETIME& ft) {
  return (static_cast<FileTime>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

HANDLE H(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

void ForceSteppedFilePositioning(bool on) { g_forceStepped.store(on); }

ReadOnlyFile::~ReadOnlyFile() { Close(); }

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      flags_(other.flags_),
      bypassesCache_(other.bypassesCache_.load()) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, -1);
    flags_ = other.flags_;
    bypassesCache_ = other.bypassesCache_.load();
  }
  return *this;
}

bool ReadOnlyFile::Open(const std::string& path, OpenFlags flags, std::uint32_t* osError) {
  Close();
  flags_ = flags;
  DWORD attributes = 0;
  if (flags.sequential) attributes |= FILE_FLAG_SEQUENTIAL_SCAN;
  if (flags.noBuffering) attributes |= FILE_FLAG_NO_BUFFERING;
  if (flags.overlapped) attributes |= FILE_FLAG_OVERLAPPED;
  HANDLE h = CreateFileW(win32::Widen(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, attributes,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (osError) *osError = GetLastError();
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  bypassesCache_ = flags.noBuffering;
  if (osError) *osError = 0;
  return true;
}

void ReadOnlyFile::Close() {
  if (handle_ != -1) CloseHandle(H(handle_));
  handle_ = -1;
}

bool ReadOnlyFile::IsOpen() const { return handle_ != -1; }

bool ReadOnlyFile::ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count,
                          std::uint32_t* bytesRead, std::uint32_t* osError) {
  DWORD got = 0;
  BOOL ok;
  if (flags_.overlapped) {
    // An overlapped handle has no file pointer: give the offset with the request and wait.
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    ok = ReadFile(H(handle_), buffer, count, nullptr, &ov);
    if (!ok && GetLastError() == ERROR_IO_PENDING) ok = GetOverlappedResult(H(handle_), &ov, &got, TRUE);
    else if (ok) ok = GetOverlappedResult(H(handle_), &ov, &got, TRUE);
    if (!ok && GetLastError() == ERROR_HANDLE_EOF) ok = TRUE, got = 0;
  } else {
    ok = PositionAt(H(handle_), offset) && ReadFile(H(handle_), buffer, count, &got, nullptr);
  }
  if (bytesRead) *bytesRead = ok ? got : 0;
  if (osError) *osError = ok ? 0 : GetLastError();
  return ok != 0;
}

bool ReadOnlyFile::ReadAtScatter(std::uint64_t offset, std::uint8_t* const* buffers,
                                 std::uint32_t count, std::uint32_t pieceBytes,
                                 std::uint32_t* bytesRead, std::uint32_t* osError) {
  // One read per piece; a short piece is the end of the file.
  std::uint32_t done = 0, err = 0;
  bool ok = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t got = 0;
    ok = ReadAt(offset + std::uint64_t{i} * pieceBytes, buffers[i], pieceBytes, &got, &err);
    if (!ok) break;
    done += got;
    if (got < pieceBytes) break;
  }
  if (bytesRead) *bytesRead = done;
  if (osError) *osError = ok ? 0 : err;
  return ok;
}

bool ReadOnlyFile::GetSize(std::uint64_t* size, std::uint32_t* osError) const {
  DWORD high = 0;
  SetLastError(NO_ERROR);
  DWORD low = GetFileSize(H(handle_), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
    if (osError) *osError = GetLastError();
    return false;
  }
  *size = (static_cast<std::uint64_t>(high) << 32) | low;
  return true;
}

bool ReadOnlyFile::GetLastWriteTime(FileTime* time) const {
  FILETIME ft{};
  if (!GetFileTime(H(handle_), nullptr, nullptr, &ft)) return false;
  *time = ToFileTime(ft);
  return true;
}

bool ReadOnlyFile::GetInformation(FileInformation* info) const {
  BY_HANDLE_FILE_INFORMATION bhfi{};
  if (!GetFileInformationByHandle(H(handle_), &bhfi)) return false;
  info->volumeSerial = bhfi.dwVolumeSerialNumber;
  info->fileIndex = (static_cast<std::uint64_t>(bhfi.nFileIndexHigh) << 32) | bhfi.nFileIndexLow;
  info->creationTime = ToFileTime(bhfi.ftCreationTime);
  info->lastWriteTime = ToFileTime(bhfi.ftLastWriteTime);
  info->size = (static_cast<std::uint64_t>(bhfi.nFileSizeHigh) << 32) | bhfi.nFileSizeLow;
  return true;
}

}  // namespace orvane::platform
