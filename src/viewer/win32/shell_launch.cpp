/*
 * Starts programs through the shell's "open" verb. LaunchNewWindow finds this program's own path
 * and passes it to ShellOpen, which returns the shell's instance-handle result read as an integer
 * code.
 */
#include "viewer/win32/shell_launch.h"

#include <shellapi.h>

#include <cstdint>
#include <vector>

namespace orvane::viewer::win32 {

namespace {
constexpr DWORD kPathCapacity = 2048;
constexpr std::intptr_t kShellSuccessAbove = 32;
}  // namespace

int ShellOpen(HWND owner, const std::string& program, const std::string& parameters) {
  HINSTANCE result = ShellExecuteA(owner, "open", program.c_str(), parameters.empty() ? nullptr : parameters.c_str(),
                                   ".", SW_SHOWNORMAL);
  return static_cast<int>(reinterpret_cast<std::intptr_t>(result));
}

bool LaunchNewWindow(HWND owner, const std::string& parameters) {
  // The buffer holds one character more than the capacity given to GetModuleFileNameA, so the path
  // always stays NUL-terminated. A length equal to the capacity means the path was cut, and that
  // case returns false without launching.
  std::vector<char> path(kPathCapacity + 1, '\0');
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), kPathCapacity);
  if (length == 0 || length >= kPathCapacity) return false;
  return ShellOpen(owner, path.data(), parameters) > kShellSuccessAbove;
}

}  // namespace orvane::viewer::win32
