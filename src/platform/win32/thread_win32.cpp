/*
 * Gives the Win32 thread id and maps the portable priority levels onto Windows thread priorities.
 */
#include <windows.h>

#include "platform/thread.h"

namespace orvane::platform {

std::uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

bool SetCurrentThreadPriority(ThreadPriority priority) {
  // Any value outside the five cases keeps normal priority.
  int p = THREAD_PRIORITY_NORMAL;
  switch (priority) {
    case ThreadPriority::Idle: p = THREAD_PRIORITY_IDLE; break;
    case ThreadPriority::Lowest: p = THREAD_PRIORITY_LOWEST; break;
    case ThreadPriority::BelowNormal: p = THREAD_PRIORITY_BELOW_NORMAL; break;
    case ThreadPriority::Normal: p = THREAD_PRIORITY_NORMAL; break;
    case ThreadPriority::AboveNormal: p = THREAD_PRIORITY_ABOVE_NORMAL; break;
  }
  return SetThreadPriority(GetCurrentThread(), p) != 0;
}

}  // namespace orvane::platform
