/*
 * Win32 error codes and their text: GetLastError, and messages from FormatMessageA, with the
 * program's own text for kErrorNotAFile.
 */
#include <windows.h>

#include "platform/error_text.h"

namespace orvane::platform {

namespace {
constexpr const char* kNotAFileText =
    "Not a file but a device, a pipe or a socket; to view what a device sends, pipe it in "
    "(cat DEVICE | orvane)";
}  // namespace

std::uint32_t LastOsError() { return GetLastError(); }

std::string ErrorText(std::uint32_t code) {
  if (code == kErrorNotAFile) return kNotAFileText;
  char* text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string out = n && text ? std::string(text, n) : "Unknown error " + std::to_string(code);
  if (text) LocalFree(text);
  // System messages end in a line break, e.g. "Access is denied.\r\n", so trailing CR, LF and
  // spaces are trimmed; an unknown code yields "Unknown error 1234".
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
    out.pop_back();
  return out;
}

}  // namespace orvane::platform
