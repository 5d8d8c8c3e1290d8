/*
 * Feeds window messages to KeyboardInputDriver and reads back the bytes it queues in the console's
 * input. WM_CHAR queues the character's low byte, with Escape doubled. WM_KEYDOWN turns cursor,
 * paging, Home, End, Insert and F1 to F12 into ESC [ plus a letter, and Delete into 0x7F. Other
 * keys and message kinds are left unhandled. Messages arrive through Console::RouteMessage after
 * SetInputDriver, or by calling HandleMessage directly, and the queued bytes feed ReadLine's line
 * editor.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "console/console.h"
#include "console/win32/keyboard_input_driver.h"

namespace orvane::console {
namespace {

// Empties the input queue, so each case sees only its own bytes.
std::string Drain(Console& c) {
  std::string s;
  unsigned char b;
  while (c.PopKey(&b)) s.push_back(static_cast<char>(b));
  return s;
}

// handled is RouteMessage's result. WM_CHAR 0x141 keeps only 0x41, which is 'A'. The function keys
// count up in letters from M: F1 is M, F3 is O and F12 is X. Key-up and system-key messages are
// not handled.
TEST(KeyboardInputDriver, MapsMessagesToInputBytes) {
  struct Case {
    UINT message;
    WPARAM key;
    bool handled;
    std::string bytes;
  } cases[] = {
      {WM_CHAR, 'a', true, "a"},
      {WM_CHAR, 0xE9, true, "\xE9"},
      {WM_CHAR, 0x1B, true, "\x1b\x1b"},
      {WM_CHAR, 0x08, true, "\b"},
      {WM_CHAR, 0x0D, true, "\r"},
      {WM_CHAR, 0x01, true, "\x01"},
      {WM_CHAR, 0x141, true, "A"},  // only the low byte counts
      {WM_KEYDOWN, VK_UP, true, "\x1b[A"},
      {WM_KEYDOWN, VK_DOWN, true, "\x1b[B"},
      {WM_KEYDOWN, VK_RIGHT, true, "\x1b[C"},
      {WM_KEYDOWN, VK_LEFT, true, "\x1b[D"},
      {WM_KEYDOWN, VK_END, true, "\x1b[F"},
      {WM_KEYDOWN, VK_NEXT, true, "\x1b[G"},
      {WM_KEYDOWN, VK_HOME, true, "\x1b[H"},
      {WM_KEYDOWN, VK_PRIOR, true, "\x1b[I"},
      {WM_KEYDOWN, VK_INSERT, true, "\x1b[L"},
      {WM_KEYDOWN, VK_DELETE, true, "\x7f"},
      {WM_KEYDOWN, VK_F1, true, "\x1b[M"},
      {WM_KEYDOWN, VK_F3, true, "\x1b[O"},
      {WM_KEYDOWN, VK_F12, true, "\x1b[X"},
      {WM_KEYDOWN, VK_F13, false, ""},
      {WM_KEYDOWN, 'A', false, ""},
      {WM_KEYDOWN, VK_SHIFT, false, ""},
      {WM_KEYUP, VK_UP, false, ""},
      {WM_SYSKEYDOWN, VK_F10, false, ""},
  };
  Console c(nullptr, 20, 10);
  KeyboardInputDriver driver;
  ASSERT_TRUE(c.SetInputDriver(&driver));
  for (const Case& k : cases) {
    // Draining after every case keeps one case's bytes from leaking into the next.
    EXPECT_EQ(c.RouteMessage(k.message, k.key, 0), k.handled) << k.message << " " << k.key;
    EXPECT_EQ(Drain(c), k.bytes) << k.message << " " << k.key;
  }
}

// Two Left presses after "abc" put the editing point before 'b'. 'X' is inserted there, and Enter
// ends the line, so ReadLine returns "aXbc" within its 15-character limit.
TEST(KeyboardInputDriver, FeedsTheLineEditor) {
  Console c(nullptr, 40, 10);
  KeyboardInputDriver driver;
  ASSERT_TRUE(c.SetInputDriver(&driver));
  for (char ch : std::string("abc")) driver.HandleMessage(WM_CHAR, static_cast<WPARAM>(ch), 0);
  driver.HandleMessage(WM_KEYDOWN, VK_LEFT, 0);
  driver.HandleMessage(WM_KEYDOWN, VK_LEFT, 0);
  driver.HandleMessage(WM_CHAR, 'X', 0);
  driver.HandleMessage(WM_CHAR, VK_RETURN, 0);
  char out[16];
  EXPECT_STREQ(c.ReadLine(out, 15, false, false), "aXbc");
}

TEST(KeyboardInputDriver, FullQueueDropsBytesButStillHandles) {
  Console c(nullptr, 20, 10);
  KeyboardInputDriver driver;
  ASSERT_TRUE(c.SetInputDriver(&driver));
  // A size of 3 leaves room for two bytes, so the three-byte Up sequence loses its last byte.
  // HandleMessage still reports the message as handled.
  ASSERT_TRUE(c.ResetInput(3));
  EXPECT_TRUE(driver.HandleMessage(WM_KEYDOWN, VK_UP, 0));
  EXPECT_EQ(Drain(c), "\x1b[");
}

}  // namespace
}  // namespace orvane::console
