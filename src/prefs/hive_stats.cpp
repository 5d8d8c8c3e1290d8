/*
 * Locked hand-over between detached statistics workers and the picker. Each worker holds its own
 * shared_ptr, so the channel outlives the context. running_ counts live workers for WaitIdle.
 */
#include "prefs/hive_stats.h"

#include <thread>

#include "engine/hive_format.h"
#include "prefs/prefs_texts.h"

namespace orvane::prefs {

void StatsChannel::SetNotifier(std::function<void()> notify) {
  std::lock_guard<std::mutex> hold(lock_);
  notify_ = std::move(notify);
}

void StatsChannel::StartWorker(const std::shared_ptr<StatsChannel>& channel, std::string folder) {
  {
    std::lock_guard<std::mutex> hold(channel->lock_);
    // Counted before the thread starts, so a WaitIdle called afterwards cannot return before this
    // worker ends.
    ++channel->running_;
  }
  std::thread([channel, folder = std::move(folder)] {
    const engine::HiveFolderStats stats = engine::CountHiveFiles(folder);
    channel->Deliver(HiveStatsSentence(stats.files, stats.bytes));
    std::lock_guard<std::mutex> hold(channel->lock_);
    --channel->running_;
    channel->idle_.notify_all();
  }).detach();
}

void StatsChannel::Deliver(std::string text) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!open_) return;
  // Only the newest sentence is kept; one not yet taken is replaced.
  latest_ = std::move(text);
  if (notify_) notify_();
}

std::optional<std::string> StatsChannel::Take() {
  std::lock_guard<std::mutex> hold(lock_);
  std::optional<std::string> text = std::move(latest_);
  // Moving out of an optional leaves it engaged, so it is reset explicitly.
  latest_.reset();
  return text;
}

void StatsChannel::Close() {
  std::lock_guard<std::mutex> hold(lock_);
  open_ = false;
  latest_.reset();
  notify_ = nullptr;
}

void StatsChannel::WaitIdle() {
  std::unique_lock<std::mutex> hold(lock_);
  idle_.wait(hold, [this] { return running_ == 0; });
}

}  // namespace orvane::prefs
