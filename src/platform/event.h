// Events a thread can wait on, singly or several at once with a timeout.
#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "platform/types.h"

namespace orvane::platform {

// A manual-reset event: stays signalled from Set until Reset.
class Event {
 public:
  explicit Event(bool initiallySet = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  // Waits until the event is set or timeoutMs pass; true when set.
  bool Wait(std::uint32_t timeoutMs);

  struct State;
  State* state() const { return state_.get(); }

 private:
  std::unique_ptr<State> state_;
};

inline constexpr int kWaitTimeout = -1;

// Waits until any of the events is set; returns the index of the first set one (lowest index
// wins when several are), or kWaitTimeout.
int WaitForAny(std::span<Event* const> events, std::uint32_t timeoutMs);

}  // namespace orvane::platform
