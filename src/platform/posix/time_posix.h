// Conversions between POSIX times and FileTime.
#pragma once
#include <ctime>

#include "platform/types.h"

namespace orvane::platform {

// Seconds between 1601-01-01 and 1970-01-01.
inline constexpr std::int64_t kUnixEpochInFileTimeSeconds = 11644473600LL;

inline FileTime ToFileTime(std::int64_t sec, std::int64_t nsec) {
  return static_cast<FileTime>((sec + kUnixEpochInFileTimeSeconds) * 10000000LL + nsec / 100);
}
inline FileTime ToFileTime(const timespec& ts) { return ToFileTime(ts.tv_sec, ts.tv_nsec); }

}  // namespace orvane::platform
