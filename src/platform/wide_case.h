// The C runtime's wide-character case conversion and white-space test, under one fixed locale
// that knows all of Unicode. The user's own locale is deliberately not used, so that the same
// character folds the same way on every machine (a Turkish locale would otherwise pair I with
// dotless i). The search's case tables are built from these.
#pragma once
#include <cstdint>

namespace orvane::platform {

// towlower / towupper / iswspace of the runtime for one code point.
std::uint32_t RuntimeToLower(std::uint32_t c);
std::uint32_t RuntimeToUpper(std::uint32_t c);
bool RuntimeIsSpace(std::uint32_t c);

}  // namespace orvane::platform
