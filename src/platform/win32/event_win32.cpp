/*
 * Events are manual-reset Win32 events: once Set they stay signaled, releasing every waiter, until
 * Reset; IsSet polls with a zero timeout and Wait maps kInfinite to INFINITE.
 */
#include <windows.h>

#include <vector>

#include "platform/event.h"

namespace orvane::platform {

struct Event::State {
  HANDLE handle;
};

Event::Event(bool initiallySet) : state_(new State{CreateEventW(nullptr, TRUE, initiallySet, nullptr)}) {}
Event::~Event() { CloseHandle(state_->handle); }
void Event::Set() { SetEvent(state_->handle); }
void Event::Reset() { ResetEvent(state_->handle); }
bool Event::IsSet() const { return WaitForSingleObject(state_->handle, 0) == WAIT_OBJECT_0; }
bool Event::Wait(std::uint32_t timeoutMs) {
  return WaitForSingleObject(state_->handle, timeoutMs == kInfinite ? INFINITE : timeoutMs) ==
         WAIT_OBJECT_0;
}

int WaitForAny(std::span<Event* const> events, std::uint32_t timeoutMs) {
  std::vector<HANDLE> handles;
  handles.reserve(events.size());
  for (Event* e : events) handles.push_back(e->state()->handle);
  DWORD r = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                   timeoutMs == kInfinite ? INFINITE : timeoutMs);
  // When several events are signaled the lowest index is returned; every other result, including
  // WAIT_FAILED, becomes kWaitTimeout, and the span may hold at most MAXIMUM_WAIT_OBJECTS events.
  if (r >= WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + handles.size()) return static_cast<int>(r - WAIT_OBJECT_0);
  return kWaitTimeout;
}

}  // namespace orvane::platform
