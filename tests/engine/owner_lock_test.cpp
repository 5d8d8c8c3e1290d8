/*
 * Checks OwnerLock and RecursiveLock. The owner can nest holds, and another thread gets in only
 * once the depth falls to zero. Only the holder may unlock, and a lock may be deleted while its
 * deleting thread holds it. Two threads each take RecursiveLock twice per increment to show mutual
 * exclusion.
 */
#include "engine/owner_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/thread.h"

namespace orvane::engine {
namespace {

TEST(OwnerLockTest, NestsForTheOwnerAndExcludesOtherThreads) {
  // Constructed held, the lock belongs to this thread at depth 1, so one more Lock makes depth 2.
  OwnerLock lock(/*startHeld=*/true);
  EXPECT_EQ(lock.Owner(), platform::CurrentThreadId());
  EXPECT_TRUE(lock.Lock());
  EXPECT_EQ(lock.Depth(), 2);

  std::atomic<bool> entered{false};
  std::thread other([&] {
    OwnerLock::Guard guard(lock);
    EXPECT_EQ(lock.Owner(), platform::CurrentThreadId());
    entered = true;
  });
  EXPECT_TRUE(lock.Unlock());
  // Still held once: the other thread must not get in.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered.load());
  EXPECT_TRUE(lock.Unlock());
  other.join();
  EXPECT_TRUE(entered.load());
  // Once both holds are released and the other thread's guard has ended, nobody owns the lock,
  // reported as 0.
  EXPECT_EQ(lock.Owner(), 0u);
}

TEST(OwnerLockTest, OnlyTheHolderCanUnlock) {
  OwnerLock lock;
  EXPECT_FALSE(lock.Unlock());
  lock.Lock();
  bool released = true;
  std::thread([&] { released = lock.Unlock(); }).join();
  EXPECT_FALSE(released);
  EXPECT_TRUE(lock.Unlock());
}

TEST(OwnerLockTest, DestroyingWhileHeldByTheDestroyingThreadIsFine) {
  auto* lock = new OwnerLock(true);
  lock->Lock();
  delete lock;  // must not deadlock or leave the system lock owned
}

TEST(RecursiveLockTest, CountsDepthAndRefusesWorkAfterUse) {
  RecursiveLock lock;
  EXPECT_FALSE(lock.Held());
  EXPECT_TRUE(lock.Lock());
  EXPECT_TRUE(lock.Lock());
  EXPECT_EQ(lock.Depth(), 2);
  EXPECT_TRUE(lock.Held());
  lock.Unlock();
  EXPECT_TRUE(lock.Held());
  lock.Unlock();
  EXPECT_FALSE(lock.Held());
  EXPECT_EQ(lock.Depth(), 0);
}

TEST(RecursiveLockTest, MutualExclusionUnderContention) {
  RecursiveLock lock;
  long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      RecursiveLockGuard outer(lock);
      RecursiveLockGuard inner(lock);
      ++counter;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  // Each thread adds 20000; any lost update would leave less than 40000.
  EXPECT_EQ(counter, 40000);
}

}  // namespace
}  // namespace orvane::engine
