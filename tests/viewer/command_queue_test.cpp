/*
 * Checks CommandQueue through its public calls: where each kind of post places a command, how a
 * suspension drops posts, how the wake event follows whether commands are waiting, how a 64-bit
 * value is split across p1 and p2, and that posts from several threads all arrive. Drain empties a
 * queue into code * 10 + p1 numbers, so a whole queue compares as one vector.
 */
#include "viewer/command_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orvane::viewer {
namespace {

std::vector<std::int32_t> Drain(CommandQueue& q) {
  std::vector<std::int32_t> codes;
  ViewerCommand c;
  while (q.Pop(&c)) codes.push_back(c.code * 10 + static_cast<std::int32_t>(c.p1));
  return codes;
}

TEST(CommandQueue, OperationsPlaceCommandsAsDocumented) {
  // Each case starts from the queue [1a, 2a, 1b] (code 1 p1 0, code 2 p1 0, code 1 p1 1).
  struct Case {
    const char* name;
    void (*op)(CommandQueue&);
    std::vector<std::int32_t> expected;  // code * 10 + p1
  };
  const Case cases[] = {
      {"Post appends", [](CommandQueue& q) { q.Post(1, 5); }, {10, 20, 11, 15}},
      {"PostFront prepends", [](CommandQueue& q) { q.PostFront(ViewerCommand(1, 5)); }, {15, 10, 20, 11}},
      {"PostOrReplace overwrites the first in place",
       [](CommandQueue& q) { q.PostOrReplace(ViewerCommand(1, 5)); }, {15, 20, 11}},
      {"PostOrReplace appends a new code", [](CommandQueue& q) { q.PostOrReplace(ViewerCommand(3, 0)); },
       {10, 20, 11, 30}},
      {"MoveToBack removes the first and appends",
       [](CommandQueue& q) { q.MoveToBack(ViewerCommand(1, 5)); }, {20, 11, 15}},
      {"ReplaceAtFront removes the first and prepends",
       [](CommandQueue& q) { q.ReplaceAtFront(ViewerCommand(1, 5)); }, {15, 20, 11}},
  };
  for (const auto& c : cases) {
    CommandQueue q;
    q.Post(1, 0);
    q.Post(2, 0);
    q.Post(1, 1);
    c.op(q);
    EXPECT_EQ(Drain(q), c.expected) << c.name;
  }
}

TEST(CommandQueue, SuspendedQueueDropsPostsAndTheirPayloads) {
  CommandQueue q;
  q.Suspend();
  // Suspensions are counted, so two Suspend calls need two Resume calls before posts go through
  // again.
  q.Suspend();
  // The payload is discarded together with the dropped command.
  q.Post(ViewerCommand(CmdSetStatus, 0, 0, 0, 0, std::make_unique<TextPayload>("lost")));
  q.PostFront(ViewerCommand(CmdQuit));
  q.PostOrReplace(ViewerCommand(CmdQuit));
  q.MoveToBack(ViewerCommand(CmdQuit));
  q.ReplaceAtFront(ViewerCommand(CmdQuit));
  EXPECT_EQ(q.Size(), 0u);
  // With nothing queued, the wake event is never set.
  EXPECT_FALSE(q.WakeEvent().IsSet());
  // A resize is let through while suspended, and the suspension stays.
  q.ReplaceAtFrontEvenIfSuspended(ViewerCommand(CmdResize, 0, 0, 0, 0, std::make_unique<ResizeRecord>()));
  EXPECT_TRUE(q.IsSuspended());
  EXPECT_TRUE(q.Contains(CmdResize));
  q.Resume();
  EXPECT_TRUE(q.IsSuspended());
  q.Resume();
  q.Resume();  // never below zero
  EXPECT_FALSE(q.IsSuspended());
  q.Post(CmdQuit);
  // The two commands are the resize that was let through while suspended, and the CmdQuit posted
  // after resuming.
  EXPECT_EQ(q.Size(), 2u);
}

TEST(CommandQueue, WakeEventFollowsContents) {
  CommandQueue q;
  ViewerCommand c;
  EXPECT_FALSE(q.Pop(&c));
  q.Post(CmdRedrawText);
  q.Post(CmdRedrawInfo);
  EXPECT_TRUE(q.WakeEvent().IsSet());
  EXPECT_TRUE(q.Pop(&c));
  // The event stays set while one command remains and clears only when the last one is popped.
  EXPECT_TRUE(q.WakeEvent().IsSet());
  EXPECT_TRUE(q.Pop(&c));
  EXPECT_FALSE(q.WakeEvent().IsSet());
}

TEST(CommandQueue, SixtyFourBitValueTravelsInTwoHalves) {
  const auto c = ViewerCommand::With64(CmdSetTopLine, 0x123456789ABCull);
  // The low 32 bits go into p1 and the high bits into p2: 0x123456789ABC splits into 0x56789ABC
  // and 0x1234.
  EXPECT_EQ(c.p1, 0x56789ABCu);
  EXPECT_EQ(c.p2, 0x1234u);
  EXPECT_EQ(c.Value64(), 0x123456789ABCull);
}

TEST(CommandQueue, PostsFromManyThreadsAllArrive) {
  CommandQueue q;
  constexpr int kThreads = 4, kEach = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&q, t] {
      for (int i = 0; i < kEach; ++i) q.Post(CmdRedrawInfo, static_cast<std::uint32_t>(t));
    });
  int popped = 0;
  ViewerCommand c;
  // When the queue is empty, the consumer waits on the wake event with a bounded timeout instead
  // of spinning, and it stops after all 8000 posts have been popped; the size check below then
  // confirms that none were left over.
  while (popped < kThreads * kEach) {
    if (q.Pop(&c))
      ++popped;
    else
      q.WakeEvent().Wait(10);
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(q.Size(), 0u);
}

}  // namespace
}  // namespace orvane::viewer
