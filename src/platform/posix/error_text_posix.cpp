/*
 * POSIX error codes are errno values, and strerror_r gives their text; the program's own code for
 * a non-regular file gets its own message.
 */
#include <cerrno>
#include <cstring>

#include "platform/error_text.h"

namespace orvane::platform {

namespace {
constexpr const char* kNotAFileText =
    "Not a file but a device, a pipe or a socket; to view what a device sends, pipe it in "
    "(cat DEVICE | orvane)";
}  // namespace

std::uint32_t LastOsError() { return static_cast<std::uint32_t>(errno); }

std::string ErrorText(std::uint32_t code) {
  if (code == kErrorNotAFile) return kNotAFileText;
  char buf[256];
  // GNU strerror_r returns the text (maybe not in buf).
  const char* text = strerror_r(static_cast<int>(code), buf, sizeof buf);
  // A null text falls back to the number: code 12345 gives "Unknown error 12345".
  return text ? std::string(text) : std::string("Unknown error ") + std::to_string(code);
}

}  // namespace orvane::platform
