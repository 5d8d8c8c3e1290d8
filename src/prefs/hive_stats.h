// The hand-over between the hive statistics workers and the open preferences.
//
// Listing a large hive folder can take a while, so the statistics are counted on worker
// threads. A worker never sees the preferences themselves: it holds a shared StatsChannel,
// leaves its sentence there and calls the view's notifier, which wakes the view's thread; that
// thread takes the latest sentence (DeliverStatsText). When the preferences close, the channel
// is closed: a worker that finishes later drops its text and calls nothing.
#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace orvane::prefs {

class StatsChannel {
 public:
  void SetNotifier(std::function<void()> notify);
  // Starts a worker that counts the index files of folder and delivers the sentence.
  static void StartWorker(const std::shared_ptr<StatsChannel>& channel, std::string folder);
  // Worker side: keeps text as the latest and notifies, unless closed.
  void Deliver(std::string text);
  // View side: the latest undelivered text, if any.
  std::optional<std::string> Take();
  // No more deliveries or notifications after this returns.
  void Close();
  void WaitIdle();

 private:
  // lock_ is a leaf: the notifier runs under it so that Close cannot pass a running
  // notification; the notifier must therefore not call back into the channel.
  std::mutex lock_;
  std::condition_variable idle_;
  bool open_ = true;                // guarded by lock_
  int running_ = 0;                 // guarded by lock_
  std::optional<std::string> latest_;  // guarded by lock_
  std::function<void()> notify_;    // guarded by lock_
};

}  // namespace orvane::prefs
