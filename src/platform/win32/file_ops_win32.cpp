/*
 * Whole-file writes, replacing renames, free-space queries and NTFS compression for UTF-8 paths,
 * each widened for the wide Win32 calls; every function reports failure as false.
 */
#include <windows.h>
#include <winioctl.h>

#include <algorithm>

#include "platform/file_ops.h"
#include "platform/win32/wide.h"

namespace orvane::platform {

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size) {
  const std::wstring wide = win32::Widen(path);
  // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps others from opening it during
  // the write.
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const auto* bytes = static_cast<const char*>(data);
  bool ok = true;
  for (std::size_t done = 0; ok && done < size;) {
    // WriteFile takes a 32-bit count: write in pieces of at most 1 GiB.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size - done, DWORD{1} << 30));
    DWORD written = 0;
    // Requiring written > 0 stops a loop that would otherwise make no progress; a 3 GiB buffer
    // goes out as three 1 GiB pieces.
    ok = WriteFile(h, bytes + done, piece, &written, nullptr) != 0 && written > 0;
    done += written;
  }
  ok = CloseHandle(h) != 0 && ok;
  // The handle is closed even after a failed write, and a close failure counts too; then the
  // partial file is deleted.
  if (!ok) DeleteFileW(wide.c_str());
  return ok;
}

bool RenameReplacing(const std::string& from, const std::string& to) {
  // The target is replaced if it exists, and WRITE_THROUGH returns only once the move has reached
  // the disk.
  return MoveFileExW(win32::Widen(from).c_str(), win32::Widen(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool DiskSpace(const std::string& folder, std::uint64_t* available, std::uint64_t* total) {
  ULARGE_INTEGER free{}, size{};
  if (!GetDiskFreeSpaceExW(win32::Widen(folder).c_str(), &free, &size, nullptr)) return false;
  *available = free.QuadPart;
  *total = size.QuadPart;
  return true;
}

bool TrySetCompression(const std::string& path) {
  // FSCTL_SET_COMPRESSION with COMPRESSION_FORMAT_DEFAULT, DeviceIoControl looked up at run
  // time; every failure only means the file stays uncompressed.
  using DeviceIoControlFn = BOOL(WINAPI*)(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD,
                                          LPOVERLAPPED);
  HMODULE k32 = GetModuleHandleA("kernel32.dll");
  auto ioctl = k32 ? reinterpret_cast<DeviceIoControlFn>(
                         reinterpret_cast<void*>(GetProcAddress(k32, "DeviceIoControl")))
                   : nullptr;
  if (!ioctl) return false;
  // OPEN_ALWAYS creates the file when it does not exist yet.
  HANDLE h = CreateFileW(win32::Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  USHORT format = COMPRESSION_FORMAT_DEFAULT;
  DWORD returned = 0;
  BOOL ok = ioctl(h, FSCTL_SET_COMPRESSION, &format, sizeof format, nullptr, 0, &returned, nullptr);
  CloseHandle(h);
  return ok != 0;
}

}  // namespace orvane::platform
