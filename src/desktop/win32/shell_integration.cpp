#include "desktop/win32/shell_integration.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <utility>
#include <vector>

#include "resources/desktop_resource.h"

namespace orvane::desktop {

namespace {

constexpr DWORD kPathCapacity = 1024;
constexpr const char* kClassKey = "CLSID\\" ORVANE_SHELLEXT_CLASS_ID;

struct Entry {
  std::string key;
  const char* valueName;  // null: the key's default value
  std::string data;
};

// The library image matching the system's Explorer: a 64-bit program runs on a 64-bit
// system; a 32-bit one asks whether it runs under the 64-bit system's emulation.
int MatchingImage() {
  if (sizeof(void*) == 8) return IDR_SHELLEXT_X86_64;
  BOOL emulated = FALSE;
  if (IsWow64Process(GetCurrentProcess(), &emulated) && emulated) return IDR_SHELLEXT_X86_64;
  return IDR_SHELLEXT_I686;
}

void WriteLibrary(const std::string& path) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(MatchingImage()), MAKEINTRESOURCEA(10));  // RT_RCDATA
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return;
  const DWORD size = SizeofResource(module, found);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;  // e.g. Explorer holds the library: keep it
  DWORD written = 0;
  WriteFile(file, bytes, size, &written, nullptr);
  CloseHandle(file);
}

bool WriteEntry(const Entry& entry) {
  HKEY key = nullptr;
  const std::string path = kUserClassesKey + entry.key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const LONG result = RegSetValueExA(key, entry.valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(entry.data.c_str()),
                                     static_cast<DWORD>(entry.data.size() + 1));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

void NotifyShell() { SHChangeNotify(SHCNE_ASSOCCHANGED, 0, nullptr, nullptr); }

}  // namespace

std::string ShellLibraryPath() {
  std::vector<char> path(kPathCapacity + 1, '\0');
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), kPathCapacity);
  std::string folder(path.data(), length < kPathCapacity ? length : kPathCapacity);
  const std::size_t slash = folder.rfind('\\');
  folder.resize(slash == std::string::npos ? 0 : slash);
  return folder + "\\" + kShellLibraryName;
}

bool IsShellIntegrationInstalled() {
  // Windows merges the per-user classes into HKEY_CLASSES_ROOT; where a system does not (Wine),
  // the per-user entries this program writes are looked at as well.
  // Appended rather than joined with +: GCC 12 warns falsely (-Warray-bounds) on the moved
  // temporary of `std::string(a) + b` when the standard headers come precompiled.
  std::string userKey = kUserClassesKey;
  userKey += kHandlerKey;
  for (auto [root, path] : {std::pair{HKEY_CLASSES_ROOT, kHandlerKey}, std::pair{HKEY_CURRENT_USER, userKey.c_str()}}) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    RegCloseKey(key);
    return true;
  }
  return false;
}

bool SetShellIntegration(bool on) {
  bool ok = true;
  if (on) {
    const std::string library = ShellLibraryPath();
    WriteLibrary(library);
    std::string server = kClassKey;  // appended: see IsShellIntegrationInstalled
    server += "\\InProcServer32";
    const Entry entries[] = {
        {kClassKey, nullptr, "Orvane"},
        {server, nullptr, library},
        {server, "ThreadingModel", "Apartment"},
        {kProgramHandlersKey, nullptr, ORVANE_SHELLEXT_CLASS_ID},
        {kHandlerKey, nullptr, ORVANE_SHELLEXT_CLASS_ID},
    };
    for (const Entry& entry : entries) {
      if (!WriteEntry(entry)) {
        ok = false;
        break;
      }
    }
  } else {
    for (const char* key : {kClassKey, kProgramHandlersKey, kHandlerKey}) {
      SHDeleteKeyA(HKEY_CURRENT_USER, (kUserClassesKey + std::string(key)).c_str());
      SHDeleteKeyA(HKEY_CLASSES_ROOT, key);  // machine-wide entries, where we may
    }
    ok = !IsShellIntegrationInstalled();
  }
  NotifyShell();
  return ok;
}

}  // namespace orvane::desktop
