// System error codes and their texts.
#pragma once
#include <cstdint>
#include <string>

namespace orvane::platform {

// The calling thread's last system error (GetLastError / errno).
std::uint32_t LastOsError();
// The system's text for an error code, without trailing line breaks.
std::string ErrorText(std::uint32_t code);

}  // namespace orvane::platform
