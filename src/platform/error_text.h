// System error codes and their texts.
#pragma once
#include <cstdint>
#include <string>

namespace orvane::platform {

// The program's own code for a name the file reader cannot show: a device, a pipe or a socket
// rather than a file. Outside every system's codes (on Windows the customer bit is set).
inline constexpr std::uint32_t kErrorNotAFile = 0x2000F001u;

// The calling thread's last system error (GetLastError / errno).
std::uint32_t LastOsError();
// The system's text for an error code, without trailing line breaks (kErrorNotAFile included).
std::string ErrorText(std::uint32_t code);

}  // namespace orvane::platform
