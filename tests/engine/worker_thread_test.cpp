/*
 * Drives WorkerThread through a Job whose Run polls a shared flag and whose result decides who
 * frees it: false leaves the object to its owner, true makes the thread delete it, which the
 * destroyed counter shows. Start refuses while a run is live and works again once it has ended.
 */
#include "engine/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "platform/clock.h"

namespace orvane::engine {
namespace {

class Job : public WorkerThread {
 public:
  Job(bool selfDelete, std::atomic<bool>* release, std::atomic<int>* destroyed)
      : selfDelete_(selfDelete), release_(release), destroyed_(destroyed) {}
  // Join comes first, so the counter only rises after any running routine has returned.
  ~Job() override {
    Join();
    ++*destroyed_;
  }

 protected:
  // Polls every millisecond until release is set, then reports whether the object should delete
  // itself.
  bool Run() override {
    while (!release_->load()) platform::SleepMs(1);
    return selfDelete_;
  }

 private:
  bool selfDelete_;
  std::atomic<bool>* release_;
  std::atomic<int>* destroyed_;
};

TEST(WorkerThreadTest, StartRunsOnceAtATimeAndOwnershipFollowsRunsResult) {
  std::atomic<bool> release{false};
  std::atomic<int> destroyed{0};
  {
    Job kept(false, &release, &destroyed);
    ASSERT_TRUE(kept.Start());
    EXPECT_TRUE(kept.IsRunning());
    EXPECT_FALSE(kept.Start());  // still running
    release = true;
    while (kept.IsRunning()) platform::SleepMs(1);
    EXPECT_NE(kept.ThreadId(), 0u);
    EXPECT_TRUE(kept.Start());  // a finished thread may be started again
    kept.Join();
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);

  // Never deleted here: release is still true, so Run returns at once, and the loop waits until
  // the thread's deletion raises destroyed to 2.
  auto* orphan = new Job(true, &release, &destroyed);
  ASSERT_TRUE(orphan->Start());
  while (destroyed < 2) platform::SleepMs(1);  // the routine deleted it
}

}  // namespace
}  // namespace orvane::engine
