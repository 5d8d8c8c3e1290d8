#include <windows.h>
#include <winioctl.h>

#include "platform/file_ops.h"
#include "platform/win32/wide.h"

namespace orvane::platform {

bool RenameReplacing(const std::string& from, const std::string& to) {
  return MoveFileExW(win32::Widen(from).c_str(), win32::Widen(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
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
