// Events on POSIX. All events share one mutex and condition variable: a waiter for several
// events sleeps on the shared condition and rechecks its own events when woken. Set is rare (a
// few per user action or per queued command), so the shared wake-ups cost nothing noticeable.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/event.h"

namespace orvane::platform {

namespace {
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
std::condition_variable& Condition() {
  static std::condition_variable c;
  return c;
}
}  // namespace

struct Event::State {
  bool set = false;  // guarded by Mutex()
};

Event::Event(bool initiallySet) : state_(new State) { state_->set = initiallySet; }
Event::~Event() = default;

void Event::Set() {
  {
    std::lock_guard lock(Mutex());
    state_->set = true;
  }
  Condition().notify_all();
}

void Event::Reset() {
  std::lock_guard lock(Mutex());
  state_->set = false;
}

bool Event::IsSet() const {
  std::lock_guard lock(Mutex());
  return state_->set;
}

bool Event::Wait(std::uint32_t timeoutMs) {
  Event* self = this;
  return WaitForAny(std::span<Event* const>(&self, 1), timeoutMs) == 0;
}

int WaitForAny(std::span<Event* const> events, std::uint32_t timeoutMs) {
  auto firstSet = [&]() -> int {
    for (std::size_t i = 0; i < events.size(); ++i)
      if (events[i]->state()->set) return static_cast<int>(i);
    return kWaitTimeout;
  };
  std::unique_lock lock(Mutex());
  int index = firstSet();
  if (index != kWaitTimeout || timeoutMs == 0) return index;
  if (timeoutMs == kInfinite) {
    Condition().wait(lock, [&] { return (index = firstSet()) != kWaitTimeout; });
    return index;
  }
  Condition().wait_for(lock, std::chrono::milliseconds(timeoutMs),
                       [&] { return (index = firstSet()) != kWaitTimeout; });
  return index;
}

}  // namespace orvane::platform
