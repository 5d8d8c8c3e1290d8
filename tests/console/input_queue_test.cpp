/*
 * Exercises the console's key queue through its public methods: a ring buffer whose capacity
 * passed to ResetInput holds one byte fewer, pushes at either end, blocking reads that wait for
 * another thread, mouse clicks queued as a key sequence, control-key commands handled inside
 * ReadKey, and an input driver polled by KeyAvailable. Each test builds its own Console with a
 * null first argument and a 20 by 10 grid.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "console/console.h"
#include "console_fixture.h"
#include "platform/clock.h"

namespace orvane::console {
namespace {

// With capacity 1000, 999 bytes fill the queue and one slot is never used. The input event is set
// while bytes wait and is clear once the last one is popped.
TEST(InputQueue, CapacityNHoldsNMinusOne) {
  Console c(nullptr, 20, 10);
  ASSERT_TRUE(c.ResetInput(1000));
  // The cast wraps after 255 (300 becomes 44), so the pop loop compares against the same cast.
  for (int i = 0; i < 999; ++i) ASSERT_TRUE(c.PushKey(static_cast<unsigned char>(i))) << i;
  EXPECT_TRUE(c.InputFull());
  EXPECT_FALSE(c.PushKey('x'));
  EXPECT_FALSE(c.PushKeyFront('x'));
  EXPECT_TRUE(c.GetInputEvent().IsSet());
  unsigned char b = 0;
  for (int i = 0; i < 999; ++i) {
    ASSERT_TRUE(c.PopKey(&b));
    ASSERT_EQ(b, static_cast<unsigned char>(i));
  }
  EXPECT_FALSE(c.PopKey(&b));
  EXPECT_FALSE(c.GetInputEvent().IsSet());
}

TEST(InputQueue, AClickIsQueuedInOrderWithTheKeysAndTakenOnce) {
  Console c(nullptr, 20, 10);
  ASSERT_TRUE(c.ResetInput(8));
  int x = -1, y = -1;
  EXPECT_FALSE(c.TakeMouseClick(&x, &y));
  c.PushKey('a');
  // The click goes in as the three bytes ESC [ Y between the keys; its position is kept apart and
  // handed out once by TakeMouseClick.
  c.PushMouseClick(3, 4);
  c.PushKey('b');
  std::string read;
  while (!c.InputEmpty()) read += static_cast<char>(c.ReadKey());
  EXPECT_EQ(read, "a\x1b[Yb");
  ASSERT_TRUE(c.TakeMouseClick(&x, &y));
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_FALSE(c.TakeMouseClick(&x, &y));
  // No room for the whole sequence: none of it is queued (the position is still kept).
  for (int i = 0; i < 5; ++i) c.PushKey('k');
  // Capacity 8 holds seven bytes and five are used, so the three-byte click sequence does not fit
  // and is dropped whole.
  c.PushMouseClick(1, 1);
  read.clear();
  while (!c.InputEmpty()) read += static_cast<char>(c.ReadKey());
  EXPECT_EQ(read, "kkkkk");
}

TEST(InputQueue, PushFrontAtIndexZeroIsReadNext) {
  Console c(nullptr, 20, 10);
  ASSERT_TRUE(c.ResetInput(8));
  ASSERT_TRUE(c.PushKey('b'));
  ASSERT_TRUE(c.PushKeyFront('a'));  // read index 0 -> 7
  unsigned char b = 0;
  // PeekKey leaves the byte queued, so ReadKey still returns 'a' first.
  ASSERT_TRUE(c.PeekKey(&b));
  EXPECT_EQ(b, 'a');
  EXPECT_EQ(c.ReadKey(), 'a');
  EXPECT_EQ(c.ReadKey(), 'b');
  EXPECT_TRUE(c.InputEmpty());
}

TEST(InputQueue, ReadsAcrossTheWrapPointWithoutBlocking) {
  Console c(nullptr, 20, 10);
  ASSERT_TRUE(c.ResetInput(4));
  unsigned char b;
  for (int round = 0; round < 3; ++round) {  // move the indexes to 3
    c.PushKey('.');
    c.PopKey(&b);
  }
  // A length of -1 takes the string up to its NUL, unlike the explicit length below.
  c.PushKeys("xyz", -1);  // occupies slots 3, 0, 1
  EXPECT_TRUE(c.InputFull());
  EXPECT_EQ(c.ReadKey(), 'x');
  EXPECT_EQ(c.ReadKey(), 'y');
  EXPECT_EQ(c.ReadKey(), 'z');
  // ReadKey returns at once while bytes are queued, and the event clears once all three are read.
  EXPECT_FALSE(c.GetInputEvent().IsSet());
  c.PushKeys("a\0b", 3);  // explicit length includes the NUL
  EXPECT_EQ(c.ReadKey(), 'a');
  EXPECT_EQ(c.ReadKey(), 0);
}

TEST(InputQueue, ReadKeyWaitsForAnotherThread) {
  Console c(nullptr, 20, 10);
  std::thread producer([&] {
    platform::SleepMs(30);
    c.PushKey('k');
  });
  // ReadKey blocks on the empty queue until the producer pushes 30 ms later.
  EXPECT_EQ(c.ReadKey(), 'k');
  producer.join();
}

TEST(InputQueue, ControlKeyCommands) {
  struct Case {
    const char* what;
    bool commands;
    const char* input;
    unsigned char expect;
    int beeps;
  } cases[] = {
      {"Ctrl+S swallows itself and the next key", true, "\x13xy", 'y', 0},
      {"Ctrl+A with a known letter is silent", true, "\x01Nq", 'q', 0},
      {"Ctrl+A with another key beeps", true, "\x01qr", 'r', 1},
      {"commands off pass Ctrl+S through", false, "\x13xy", 0x13, 0},
  };
  for (const Case& k : cases) {
    Console c(nullptr, 20, 10);
    RecordingDriver driver;
    c.SetOutputDriver(&driver);
    // Ctrl+S (0x13) swallows itself and the key after it. Ctrl+A takes the next key as a command
    // and beeps through the output driver only when that key is not a known one. With commands
    // off, 0x13 is returned as it is.
    c.SetControlKeyCommands(k.commands);
    c.PushKeys(k.input, -1);
    EXPECT_EQ(c.ReadKey(), k.expect) << k.what;
    EXPECT_EQ(driver.beeps, k.beeps) << k.what;
  }
}

TEST(InputQueue, CtrlSPausesUntilAnyKey) {
  Console c(nullptr, 20, 10);
  c.PushKey(0x13);
  std::thread producer([&] {
    platform::SleepMs(60);
    c.PushKeys("gh", -1);
  });
  // Ctrl+S pauses ReadKey until another key arrives; 'g' ends the pause and is swallowed, so 'h'
  // comes back.
  EXPECT_EQ(c.ReadKey(), 'h');
  producer.join();
}

TEST(InputQueue, KeyAvailablePollsTheInputDriver) {
  struct Feeder : InputDriver {
    // The fake driver pushes a key only when polled, so KeyAvailable finds one only because it
    // polls the driver first.
    void Poll() override { console_->PushKey('p'); }
  } feeder;
  Console c(nullptr, 20, 10);
  ASSERT_TRUE(c.SetInputDriver(&feeder));
  EXPECT_TRUE(c.KeyAvailable());
  unsigned char b = 0;
  EXPECT_TRUE(c.PopKey(&b));
  EXPECT_EQ(b, 'p');
}

}  // namespace
}  // namespace orvane::console
