// The command queue of a file view: a locked double-ended queue of ViewerCommands with a wake
// event (set by every post, reset by the pop that empties the queue) and a suspend count. While
// the count is above 0 every post is dropped (a prompt owns the screen).
//
// Threads: any thread posts; the viewer thread pops. The one mutex guards the deque and the
// count; it is a leaf lock (nothing else is taken while it is held).
#pragma once
#include <cstdint>
#include <deque>
#include <mutex>

#include "viewer/viewer_command.h"
#include "platform/event.h"

namespace orvane::viewer {

class CommandQueue {
 public:
  CommandQueue() = default;
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  void Post(ViewerCommand command);
  void Post(std::int32_t code, std::uint32_t p1 = 0, std::uint32_t p2 = 0, std::uint32_t p3 = 0,
            std::uint32_t p4 = 0) {
    Post(ViewerCommand(code, p1, p2, p3, p4));
  }
  // CmdSetStatus with a copy of text (empty text: no payload, the status is cleared).
  void PostStatus(const std::string& text);
  // Shows text in the bottom bar for the rest of the file view, in front of the status (the
  // front end's word about its source, such as a capture that stopped); "" removes it.
  void PostNotice(const std::string& text);
  void PostFront(ViewerCommand command);
  // Overwrites a queued command with the same code in place, else appends.
  void PostOrReplace(ViewerCommand command);
  // Removes the first queued command with the same code, then appends.
  void MoveToBack(ViewerCommand command);
  // Removes the first queued command with the same code, then prepends.
  void ReplaceAtFront(ViewerCommand command);
  // ReplaceAtFront even while suspended: under the lock, the suspension is lifted for this one
  // command and put back (a window resize must survive an open prompt).
  void ReplaceAtFrontEvenIfSuspended(ViewerCommand command);
  // Post even while suspended (a hand-over that must not be lost to an open prompt).
  void PostEvenIfSuspended(ViewerCommand command);
  bool Pop(ViewerCommand* out);

  void Suspend();
  void Resume();  // never below 0
  bool IsSuspended() const;
  std::size_t Size() const;
  // True when a command with this code is queued.
  bool Contains(std::int32_t code) const;
  platform::Event& WakeEvent() { return wake_; }

 private:
  bool Accepting() const { return suspendCount_ == 0; }

  mutable std::mutex lock_;
  std::deque<ViewerCommand> queue_;  // guarded by lock_
  int suspendCount_ = 0;             // guarded by lock_
  platform::Event wake_;
};

}  // namespace orvane::viewer
