// Basic value types shared by the platform services and the rest of the program.
#pragma once
#include <cstdint>

namespace orvane::platform {

// A point in time as 100-nanosecond intervals since 1601-01-01 UTC, on every platform, so that
// stored values (index files, settings) have one meaning everywhere.
using FileTime = std::uint64_t;

// Timeout value meaning "wait forever".
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

// System error code reported when a read starts at or beyond the end of a file.
inline constexpr std::uint32_t kErrorHandleEof = 38;

}  // namespace orvane::platform
