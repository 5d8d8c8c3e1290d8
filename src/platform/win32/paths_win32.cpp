/*
 * Windows paths as UTF-8: the per-user folder for the hive, the backslash separator, and absolute
 * paths from GetFullPathNameW, which fall back to the input on any failure.
 */
#include <windows.h>

#include <shlobj.h>

#include "platform/paths.h"
#include "platform/win32/wide.h"

namespace orvane::platform {
namespace {

// The folder of the running executable, without a trailing backslash; empty when its path
// holds no backslash.
std::wstring ProgramFolder() {
  std::wstring path(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A return equal to the buffer size means the name was cut off, so the path is treated as empty.
  path.resize(n < path.size() ? n : 0);
  std::wstring::size_type slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

using GetFolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);

}  // namespace

std::string DefaultHiveFolder() {
  const std::wstring program = ProgramFolder();
  const std::wstring programOr = program.empty() ? std::wstring(L"C:\\Orvane") : program;
  HMODULE shell = LoadLibraryA("shell32.dll");
  // Without shell32 the hive goes in the program folder's Orvane subfolder; if shell32 loads but
  // no folder is found, the program folder itself is used.
  if (!shell)
    return win32::Narrow(program.empty() ? std::wstring(L"C:\\Orvane") : program + L"\\Orvane");
  auto getFolderPath =
      reinterpret_cast<GetFolderPathFn>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathW")));
  std::wstring result = programOr;
  if (getFolderPath) {
    wchar_t folder[MAX_PATH + 1] = {};
    // CSIDL_FLAG_CREATE makes the folder if missing; the documents folder is asked only when
    // application data fails.
    if (SUCCEEDED(getFolderPath(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, folder)) ||
        SUCCEEDED(getFolderPath(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, folder)))
      result = std::wstring(folder) + L"\\Orvane";
  }
  FreeLibrary(shell);
  return win32::Narrow(result);
}

char PathSeparator() { return '\\'; }

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  const std::wstring wide = win32::Widen(path);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  // needed counts the terminating null and length does not, so a length not below needed means the
  // buffer fell short.
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return win32::Narrow(full);
}

}  // namespace orvane::platform
