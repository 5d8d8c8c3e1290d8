/*
 * Windows clocks: GetTickCount milliseconds, performance-counter microseconds, system time as
 * FileTime, and Sleep.
 */
#include <windows.h>

#include "platform/clock.h"

namespace orvane::platform {

std::uint32_t TickCount() { return GetTickCount(); }

std::uint64_t MonotonicMicros() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Scaling whole seconds and the remainder apart keeps ticks times 1000000 from overflowing: at
  // 10 MHz, 25000003 ticks give 2000000 + 500000 µs.
  return static_cast<std::uint64_t>(now.QuadPart / frequency * 1000000 +
                                    now.QuadPart % frequency * 1000000 / frequency);
}

FileTime CurrentFileTime() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return (static_cast<FileTime>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

void SleepMs(std::uint32_t ms) { Sleep(ms); }

}  // namespace orvane::platform
