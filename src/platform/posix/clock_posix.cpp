/*
 * Time on POSIX from clock_gettime: monotonic millisecond and microsecond counts for measuring
 * intervals, the wall clock as a FileTime, and a sleep.
 */
#include <time.h>

#include "platform/clock.h"
#include "platform/posix/time_posix.h"

namespace orvane::platform {

std::uint32_t TickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Truncated to 32 bits, the count wraps about every 49.7 days (2^32 ms), so intervals are found
  // by unsigned subtraction.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
}

std::uint64_t MonotonicMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u +
         static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

FileTime CurrentFileTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ToFileTime(ts);
}

void SleepMs(std::uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // A signal stops nanosleep early and it writes the time left into ts, so each retry sleeps only
  // the remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace orvane::platform
