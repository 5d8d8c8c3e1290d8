/*
 * Starts the program on a file chosen in Explorer. The program's path comes from the per-user
 * settings key or, when there is no usable entry, from the folder holding this library. When the
 * shell reports the program or its path missing, the user is offered removal of the settings and
 * the shell registration, and is told when it is done.
 */
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cstring>

#include "resources/desktop_resource.h"
#include "shellext/context_menu.h"

namespace orvane::shellext {

namespace {

constexpr DWORD kPathCapacity = 1024;
constexpr const char* kSettingsKey = "SOFTWARE\\Orvane";
constexpr const char* kProgramValue = "LastEXEPath";
constexpr const char* kProgramFile = "\\orvane.exe";
constexpr const char* kGoneText =
    "It appears that the Orvane executable has been deleted.\nWould you like to remove all Orvane registry entries?";
constexpr const char* kGoneCaption = "Orvane Uninstall";
constexpr const char* kRemovedText = "Orvane's registry settings and shell integration have been removed.";
constexpr const char* kRemovedCaption = "Done";

// The program's path from the settings, else this library's folder + "\orvane.exe".
void ProgramPath(HKEY settings, char* path) {
  DWORD type = 0;
  DWORD size = kPathCapacity;
  // size comes back in bytes including the terminator, so size > 1 means the text is not empty.
  if (RegQueryValueExA(settings, kProgramValue, nullptr, &type, reinterpret_cast<BYTE*>(path), &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ && size > 1) {
    // Registry text need not end in a NUL, so the last byte is forced to one.
    path[kPathCapacity - 1] = '\0';
    return;
  }
  char module[kPathCapacity] = {};
  const DWORD length = GetModuleFileNameA(ModuleInstance(), module, kPathCapacity);
  // A length equal to the capacity means the name was cut off, and the fallback then starts from
  // an empty folder.
  if (length == 0 || length >= kPathCapacity) module[0] = '\0';
  char* slash = strrchr(module, '\\');
  if (slash) *slash = '\0';
  // The limit leaves room for the 11 characters of "\orvane.exe": at most 1012 characters plus
  // those 11 and the NUL fill the 1024 bytes.
  lstrcpynA(path, module, static_cast<int>(kPathCapacity - lstrlenA(kProgramFile)));
  lstrcatA(path, kProgramFile);
}

// Removes the settings and the integration: the per-user class entries the program writes and
// the machine-wide ones an older installation may have left.
void RemoveEverything() {
  const char* classKeys[] = {"CLSID\\" ORVANE_SHELLEXT_CLASS_ID, "*\\shellex\\ContextMenuHandlers\\Orvane"};
  SHDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey);
  for (const char* key : classKeys) {
    char userKey[256] = "Software\\Classes\\";
    lstrcatA(userKey, key);
    SHDeleteKeyA(HKEY_CURRENT_USER, userKey);
    SHDeleteKeyA(HKEY_CLASSES_ROOT, key);
  }
}

}  // namespace

void OpenInProgram(HWND owner, const char* quotedPath) {
  HKEY settings = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_READ, nullptr, &settings, nullptr) !=
      ERROR_SUCCESS)
    return;
  char program[kPathCapacity] = {};
  ProgramPath(settings, program);
  RegCloseKey(settings);

  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(owner, "open", program, quotedPath, ".", SW_SHOWNORMAL));
  // Success, or any other failure, ends here; only a missing file or path is taken to mean the
  // program was removed.
  if (result != ERROR_FILE_NOT_FOUND && result != ERROR_PATH_NOT_FOUND) return;
  if (MessageBoxA(owner, kGoneText, kGoneCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  RemoveEverything();
  MessageBoxA(owner, kRemovedText, kRemovedCaption, MB_OK);
}

}  // namespace orvane::shellext
