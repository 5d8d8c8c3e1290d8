// Thread identity and scheduling helpers. Threads themselves are std::thread.
#pragma once
#include <cstdint>

namespace orvane::platform {

// A nonzero id of the calling thread, unique among live threads.
std::uint32_t CurrentThreadId();

enum class ThreadPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal };
// Best effort; returns false when the system refused.
bool SetCurrentThreadPriority(ThreadPriority priority);

}  // namespace orvane::platform
