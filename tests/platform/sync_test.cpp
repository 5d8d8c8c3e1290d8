/*
 * Checks the platform synchronisation and clock wrappers: manual-reset events and waits on several
 * of them, a recursive critical section seen from a second thread, thread ids, and the tick,
 * monotonic and file-time clocks. The timing checks use floors below the slept interval because
 * sleeps and coarse ticks are not exact.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/clock.h"
#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace orvane::platform {
namespace {

TEST(Event, ManualResetStaysSetUntilReset) {
  Event e;
  EXPECT_FALSE(e.IsSet());
  EXPECT_FALSE(e.Wait(0));
  e.Set();
  EXPECT_TRUE(e.Wait(0));
  EXPECT_TRUE(e.Wait(kInfinite));  // still set: a manual-reset event does not clear on wait
  e.Reset();
  EXPECT_FALSE(e.IsSet());
  Event initially(true);
  EXPECT_TRUE(initially.IsSet());
}

// WaitForAny returns the index of a set event, and with both b and c set the lower index 1 wins.
// The 50 ms timeout must really wait, which is checked against a 40 ms floor to allow for tick
// steps.
TEST(Event, WaitForAnyReportsLowestSetIndexOrTimeout) {
  Event a, b, c;
  Event* all[] = {&a, &b, &c};
  EXPECT_EQ(WaitForAny(all, 0), kWaitTimeout);
  const std::uint32_t start = TickCount();
  EXPECT_EQ(WaitForAny(all, 50), kWaitTimeout);
  EXPECT_GE(TickCount() - start, 40u);
  c.Set();
  b.Set();
  EXPECT_EQ(WaitForAny(all, 0), 1);
}

// The waiter is already blocked when the setter thread fires after 20 ms. The 10 s bound only
// keeps a hang from stalling the suite.
TEST(Event, WaitForAnyWakesWhenAnotherThreadSets) {
  Event a, b;
  Event* both[] = {&a, &b};
  std::thread setter([&] {
    SleepMs(20);
    b.Set();
  });
  EXPECT_EQ(WaitForAny(both, 10000), 1);
  setter.join();
}

// otherGot starts true, so a failing TryEnter shows as a change to false. The owner enters twice,
// and only after both Leave calls can another thread get in. That thread leaves again, so the
// section is free when cs is destroyed.
TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CriticalSection cs;
  cs.Enter();
  cs.Enter();
  std::atomic<bool> otherGot{true};
  std::thread t([&] { otherGot = cs.TryEnter(); });
  t.join();
  EXPECT_FALSE(otherGot);
  cs.Leave();
  cs.Leave();
  std::thread t2([&] {
    otherGot = cs.TryEnter();
    if (otherGot) cs.Leave();
  });
  t2.join();
  EXPECT_TRUE(otherGot);
}

// The other id is read only after join, so its write is complete. The last check shows that the id
// stays the same within one thread.
TEST(Thread, IdsDifferBetweenThreadsAndAreNonzero) {
  const std::uint32_t mine = CurrentThreadId();
  std::uint32_t theirs = 0;
  std::thread([&] { theirs = CurrentThreadId(); }).join();
  EXPECT_NE(mine, 0u);
  EXPECT_NE(theirs, 0u);
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(mine, CurrentThreadId());
}

TEST(Clock, TicksAdvanceWithSleep) {
  const std::uint32_t t0 = TickCount();
  const std::uint64_t m0 = MonotonicMicros();
  SleepMs(30);
  EXPECT_GE(TickCount() - t0, 10u);  // the tick count may advance in steps of ~16 ms
  // The monotonic clock is held to 25 ms of the 30 ms sleep, which is a tighter floor than the
  // tick count gets.
  EXPECT_GE(MonotonicMicros() - m0, 25000u);
  // 2020-01-01 as a FileTime is 132223104000000000.
  EXPECT_GT(CurrentFileTime(), 132223104000000000ull);
}

}  // namespace
}  // namespace orvane::platform
