// Clocks.
#pragma once
#include <cstdint>

#include "platform/types.h"

namespace orvane::platform {

// Milliseconds since some point at start-up; wraps after 49.7 days like the system tick count.
std::uint32_t TickCount();
// Monotonic time in microseconds, for measuring intervals.
std::uint64_t MonotonicMicros();
// The current time as a FileTime (UTC).
FileTime CurrentFileTime();
void SleepMs(std::uint32_t ms);

}  // namespace orvane::platform
