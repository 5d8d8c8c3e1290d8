/*
 * Starts the Windows program: detects the processor's copy extensions and records the executable's
 * path in the registry. Then, when the command line is empty, it asks for a file with the
 * open-file dialog and ends if that is cancelled, and runs the window with that file.
 */
#include "app/win32/program.h"

#include <windows.h>

#include <vector>

#include "app/win32/run_window.h"
#include "engine/block_copy.h"
#include "viewer/win32/file_dialogs.h"

namespace orvane::app::win32 {

namespace {
constexpr const char* kSettingsKey = "SOFTWARE\\Orvane";
constexpr DWORD kPathCapacity = 2048;
}  // namespace

void WriteLastExePath() {
  std::vector<char> path(kPathCapacity + 1, '\0');
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), kPathCapacity);
  // A length of 0 is a failure, and a length equal to the capacity means the path was cut short;
  // in either case nothing is written.
  if (length == 0 || length >= kPathCapacity) return;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return;
  // length + 1 stores the terminating null, which the buffer's extra zeroed byte guarantees.
  RegSetValueExA(key, "LastEXEPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.data()), length + 1);
  RegCloseKey(key);
}

int RunProgram(const std::string& commandLine, int showCommand) {
  engine::DetectCpuFeatures();
  WriteLastExePath();
  std::string next = commandLine;
  bool openAnother = true;
  while (openAnother) {
    if (next.empty() && !viewer::win32::ChooseFile(GetDesktopWindow(), &next, kOpenDialogTitle)) break;
    openAnother = false;
    RunWindow(std::string(next), showCommand);
  }
  return 0;
}

}  // namespace orvane::app::win32
