/*
 * Implements the view's command queue. Each post takes the mutex, drops the command while the
 * queue is suspended unless its name says otherwise, changes the deque and sets the wake event.
 * Pop takes from the front and resets the event when it leaves the deque empty. The replacing
 * variants first look for a queued command of the same code with FindCode, then overwrite or
 * remove it.
 */
#include "viewer/command_queue.h"

#include <algorithm>

namespace orvane::viewer {

namespace {
// Templated on the deque, so the same search serves both const and non-const members.
template <class Deque>
auto FindCode(Deque& queue, std::int32_t code) {
  return std::find_if(queue.begin(), queue.end(), [code](const ViewerCommand& c) { return c.code == code; });
}
}  // namespace

void CommandQueue::Post(ViewerCommand command) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!Accepting()) return;
  queue_.push_back(std::move(command));
  // Set under the lock, so it cannot interleave with a Pop that empties the queue and resets the
  // event.
  wake_.Set();
}

void CommandQueue::PostStatus(const std::string& text) {
  if (text.empty())
    Post(ViewerCommand(CmdSetStatus));
  else
    Post(ViewerCommand(CmdSetStatus, 0, 0, 0, 0, std::make_unique<TextPayload>(text)));
}

void CommandQueue::PostNotice(const std::string& text) {
  Post(ViewerCommand(CmdSetStatus, kStatusNotice, 0, 0, 0, std::make_unique<TextPayload>(text)));
}

void CommandQueue::PostFront(ViewerCommand command) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!Accepting()) return;
  queue_.push_front(std::move(command));
  wake_.Set();
}

void CommandQueue::PostOrReplace(ViewerCommand command) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!Accepting()) return;
  auto it = FindCode(queue_, command.code);
  // Overwriting in place keeps the old command's position in the queue.
  if (it != queue_.end())
    *it = std::move(command);
  else
    queue_.push_back(std::move(command));
  wake_.Set();
}

void CommandQueue::MoveToBack(ViewerCommand command) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!Accepting()) return;
  auto it = FindCode(queue_, command.code);
  if (it != queue_.end()) queue_.erase(it);
  queue_.push_back(std::move(command));
  wake_.Set();
}

void CommandQueue::ReplaceAtFront(ViewerCommand command) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!Accepting()) return;
  auto it = FindCode(queue_, command.code);
  if (it != queue_.end()) queue_.erase(it);
  queue_.push_front(std::move(command));
  wake_.Set();
}

void CommandQueue::ReplaceAtFrontEvenIfSuspended(ViewerCommand command) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = FindCode(queue_, command.code);
  if (it != queue_.end()) queue_.erase(it);
  queue_.push_front(std::move(command));
  wake_.Set();
}

void CommandQueue::PostEvenIfSuspended(ViewerCommand command) {
  std::lock_guard<std::mutex> hold(lock_);
  queue_.push_back(std::move(command));
  wake_.Set();
}

bool CommandQueue::Pop(ViewerCommand* out) {
  std::lock_guard<std::mutex> hold(lock_);
  if (queue_.empty()) {
    // A pop from an empty queue also resets the event, so a waiter blocks until the next post.
    wake_.Reset();
    return false;
  }
  *out = std::move(queue_.front());
  queue_.pop_front();
  // While commands remain the event stays set, so the viewer thread keeps draining the queue.
  if (queue_.empty()) wake_.Reset();
  return true;
}

void CommandQueue::Suspend() {
  std::lock_guard<std::mutex> hold(lock_);
  ++suspendCount_;
}

void CommandQueue::Resume() {
  std::lock_guard<std::mutex> hold(lock_);
  if (suspendCount_ > 0) --suspendCount_;
}

bool CommandQueue::IsSuspended() const {
  std::lock_guard<std::mutex> hold(lock_);
  return suspendCount_ > 0;
}

std::size_t CommandQueue::Size() const {
  std::lock_guard<std::mutex> hold(lock_);
  return queue_.size();
}

bool CommandQueue::Contains(std::int32_t code) const {
  std::lock_guard<std::mutex> hold(lock_);
  return FindCode(queue_, code) != queue_.end();
}

}  // namespace orvane::viewer
