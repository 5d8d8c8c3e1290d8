/*
 * Drives Console::ReadLine with queued key bytes and checks the returned line, the row on screen,
 * the cursor column and the history. Editing keys are given as escape sequences, and the Editor
 * helper queues keys and reads into a 64-byte buffer on a 40-column console. The UTF-8 tests turn
 * on UTF-8 input, so editing acts on whole characters: wide ones take two cells and combining
 * marks join their base. They also check how a line longer than its field scrolls.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "console/console.h"
#include "console_fixture.h"
#include "engine/unicode_width.h"
#include "platform/clock.h"

namespace orvane::console {
namespace {

// Editing keys as the queue receives them, ESC [ and a letter; Insert toggles between insert and
// overwrite.
constexpr const char* kUp = "\x1b[A";
constexpr const char* kDown = "\x1b[B";
constexpr const char* kLeft = "\x1b[D";
constexpr const char* kRight = "\x1b[C";
constexpr const char* kHome = "\x1b[H";
constexpr const char* kEnd = "\x1b[F";
constexpr const char* kPageUp = "\x1b[I";
constexpr const char* kInsert = "\x1b[L";

std::string Keys(std::initializer_list<const char*> parts) {
  std::string s;
  for (const char* p : parts) s += p;
  return s;
}

struct Editor {
  Console console{nullptr, 40, 10};
  char out[64] = {};

  // The explicit length lets embedded NULs through; history decides whether the line read is added
  // to the history.
  std::string Read(const std::string& keys, bool history = true, int maxLength = 63) {
    console.PushKeys(keys.data(), static_cast<int>(keys.size()));
    return console.ReadLine(out, maxLength, false, history);
  }
  std::string Screen(int y = 0) {
    std::string row = RowText(console, y);
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // empty.
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
};

TEST(ReadLine, EditingCases) {
  struct Case {
    const char* what;
    std::string keys;
    const char* line;
    int cursor;  // screen cursor column after the line (before Enter would move it)
  } cases[] = {
      {"insert in the middle", Keys({"abc", kLeft, kLeft, "X\r"}), "aXbc", 2},
      {"overwrite in the middle", Keys({kInsert, "abc", kLeft, kLeft, "X", kInsert, "\r"}), "aXc", 2},
      {"overwrite appends at the end", Keys({kInsert, "ab", kLeft, "XYZ", kInsert, "\r"}), "aXYZ", 4},
      {"backspace in the middle", Keys({"abcd", kLeft, kLeft, "\b\r"}), "acd", 1},
      {"backspace at the start does nothing", Keys({"ab", kHome, "\b\r"}), "ab", 0},
      {"delete at the position", Keys({"abcd", kLeft, kLeft, "\x7f\r"}), "abd", 2},
      {"delete at the end does nothing", Keys({"ab\x7f\r"}), "ab", 2},
      {"tab inserts eight spaces", Keys({"ab", kLeft, "\t\r"}), "a        b", 9},
      {"end and page up are ignored, home goes to start", Keys({"ab", kEnd, kPageUp, kHome, "X\r"}), "Xab", 1},
      {"right moves over characters", Keys({"abc", kHome, kRight, "X\r"}), "aXbc", 2},
      {"ESC O form after [", Keys({"ab\x1b[OD", "X\r"}), "aXb", 2},
      {"unknown ESC pair is swallowed", Keys({"a\x1bqb\r"}), "ab", 2},
      {"line feed also ends", Keys({"ab\n"}), "ab", 2},
  };
  // Each case gets a fresh Editor, and every case must end in insert mode, so overwrite cases
  // press Insert again before Enter. Tab after "a" inserts eight spaces, putting the cursor at 1 +
  // 8 = 9.
  for (const Case& k : cases) {
    Editor e;
    e.console.PushKeys(k.keys.data(), static_cast<int>(k.keys.size()));
    std::string got = e.console.ReadLine(e.out, 63, false, false);
    EXPECT_EQ(got, k.line) << k.what;
    EXPECT_EQ(e.Screen(), k.line) << k.what;
    EXPECT_EQ(e.console.CursorX(), k.cursor) << k.what;
    EXPECT_TRUE(e.console.InputEmpty()) << k.what;
    EXPECT_TRUE(e.console.InsertMode()) << k.what;
  }
}

TEST(ReadLine, EchoesTheExactRedrawSequence) {
  // The redraw after deleting: spaces over the tail, an erased extra cell, back to the start,
  // the whole line, back to the position.
  struct Spy : NullOutputDriver {
    std::string written;
    void OnStringWritten(const char* text) override { written += text; }
  } spy;
  Editor e;
  e.console.SetOutputDriver(&spy);
  e.Read(Keys({"abcd", kLeft, kLeft, "\x7f\r"}));
  // Cursor at 2 after the two lefts; the first space covers column 2, then space and backspace
  // blank column 3 and return to it. Three backspaces reach 0, "abd" brings it to 3, and the last
  // backspace leaves it at 2.
  EXPECT_EQ(spy.written, std::string("abcd\b\b") + " " + " \b" + "\b\b\b" + "abd" + "\b");
}

TEST(ReadLine, InsertModeIsKeptBetweenLines) {
  Editor e;
  EXPECT_EQ(e.Read(Keys({kInsert, "ab\r"})), "ab");
  // Insert mode stays off into the next line, so Q overwrites x instead of going before it.
  EXPECT_FALSE(e.console.InsertMode());
  e.console.GotoXY(0, 1);
  EXPECT_EQ(e.Read(Keys({"xyz", kHome, "Q\r"})), "Qyz");
}

TEST(ReadLine, HistoryWrapsBothWays) {
  Editor e;
  for (const char* line : {"one\r", "two\r", "three\r"}) e.Read(line);
  EXPECT_EQ(e.Read(Keys({kUp, "\r"}), false), "three");
  EXPECT_EQ(e.Read(Keys({kUp, kUp, "\r"}), false), "two");
  // Up starts from the newest line and Down from the oldest. Down after the newest wraps to "one",
  // and a fourth Up after "one" wraps back to "three".
  EXPECT_EQ(e.Read(Keys({kUp, kDown, "\r"}), false), "one");
  EXPECT_EQ(e.Read(Keys({kDown, kDown, "\r"}), false), "two");
  EXPECT_EQ(e.Read(Keys({kUp, kUp, kUp, kUp, "\r"}), false), "three");
  // Recalling replaces what was typed, on screen too, and leaves the position at the end.
  e.console.GotoXY(0, 5);
  EXPECT_EQ(e.Read(Keys({"a much longer line", kLeft, kUp, "!\r"}), false), "three!");
  EXPECT_EQ(e.Screen(5), "three!");
}

TEST(ReadLine, HistoryKeepsTheLastTenAndSkipsEmptyLines) {
  Editor e;
  for (int i = 0; i < 11; ++i) e.Read(std::to_string(i) + "\r");
  e.Read("\r");
  ASSERT_EQ(e.console.History().size(), 10u);
  EXPECT_EQ(e.console.History().front(), "1");
  EXPECT_EQ(e.console.History().back(), "10");
}

TEST(ReadLine, EscapeCancelsAtTheFirstPair) {
  Editor e;
  e.Read("keep\r");
  // The first pair of ESCs cancels the line with an empty result and leaves the other two queued.
  // A backslash is echoed after the typed text, and the cancelled line is not added to the
  // history.
  EXPECT_EQ(e.Read("abc\x1b\x1b\x1b\x1b"), "");
  EXPECT_EQ(e.Screen(), "keepabc\\");
  EXPECT_EQ(e.console.History().size(), 1u);
  unsigned char b;
  int left = 0;
  while (e.console.PopKey(&b)) ++left;
  EXPECT_EQ(left, 2);
}

TEST(ReadLine, LongLinesEndOnTheirOwnAndAreCut) {
  Console c(nullptr, 80, 25);
  std::string keys(4097, 'q');
  keys += "tail";
  ASSERT_TRUE(c.ResetInput(8192));
  c.PushKeys(keys.data(), static_cast<int>(keys.size()));
  // Filled with 0xff, so c_str stops only at a NUL that ReadLine writes.
  std::string out(5000, '\xff');
  // Without Enter, the line ends by itself after 4097 bytes and the first 't' stays queued.
  c.ReadLine(out.data(), 4999, true, false);
  EXPECT_EQ(std::string(out.c_str()), std::string(4097, 'q'));
  unsigned char b;
  ASSERT_TRUE(c.PeekKey(&b));
  EXPECT_EQ(b, 't');

  char small[4];
  c.ResetInput(1024);
  c.PushKeys("abcdef\r", -1);
  // A maxLength of 3 leaves room for the NUL in the 4-byte buffer, so only "abc" is kept.
  c.ReadLine(small, 3, false, false);
  EXPECT_STREQ(small, "abc");
}

// The cells of row y from column x as UTF-8 (fillers of wide characters left out, surrogate
// pairs joined, each cell's marks after it), trailing blanks removed.
std::string Utf8Row(Console& c, int y, int x = 0) {
  std::string s;
  for (; x < c.Width(); ++x) {
    const CellText& cell = c.CellAt(x, y)->character;
    const char32_t u = cell;
    if (u == engine::kWideFiller) continue;
    // A high surrogate in the last column is emitted alone. Otherwise x moves onto the low half so
    // it is not emitted twice: 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (engine::IsHighSurrogate(u) && x + 1 < c.Width())
      engine::AppendUtf8(s, 0x10000 + ((u - 0xD800) << 10) + (c.CharAt(++x, y) - 0xDC00u));
    else
      engine::AppendUtf8(s, u);
    for (std::uint16_t mark : cell.marks)  // the tests' marks are all in the BMP
      if (mark) engine::AppendUtf8(s, mark);
  }
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

struct Utf8Editor : Editor {
  // Makes ReadLine group bytes into UTF-8 characters for editing, echo and the cursor.
  Utf8Editor() { console.SetUtf8Input(true); }
};

TEST(ReadLineUtf8, EditsWholeCharacters) {
  struct Case {
    const char* what;
    std::string keys;
    const char* line;    // the bytes handed back
    const char* screen;  // the cells, as UTF-8
    int cursor;
  } cases[] = {
      {"typed UTF-8 shows as characters", "привет\r", "привет", "привет", 6},
      {"backspace takes one whole character", "привет\b\r", "приве", "приве", 5},
      {"left, delete and insert by characters", Keys({"привет", kLeft, kLeft, "\x7f", kLeft, "Ж\r"}), "приЖвт", "приЖвт", 4},
      {"home and end", Keys({"日本", kHome, "a", kEnd, "b\r"}), "a日本b", "a日本b", 6},
      {"wide characters take two columns", Keys({"日本語", kLeft, "\r"}), "日本語", "日本語", 4},
      {"a character beyond the BMP", Keys({"a😀b", kLeft, kLeft, "\x7f\r"}), "ab", "ab", 1},
      {"overwrite replaces a character by another of any size", Keys({kInsert, "абв", kHome, "x日", kInsert, "\r"}), "x日в", "x日в", 3},
      {"a composable mark joins its base", "e\xCC\x81" "x\r", "e\xCC\x81" "x", "\xC3\xA9" "x", 2},
      {"backspace takes a base with its marks", "ae\xCC\x81\b\r", "a", "a", 1},
      {"left never stops between a base and its mark", Keys({"q\xCC\x83", kLeft, "a\r"}), "aq\xCC\x83", "aq\xCC\x83", 1},
      {"a mark without a precomposed form is drawn over its base", "q\xCC\x83\xE6\x97\xA5\xCC\x83" "x\r",
       "q\xCC\x83\xE6\x97\xA5\xCC\x83" "x", "q\xCC\x83\xE6\x97\xA5\xCC\x83" "x", 4},
      {"a mark with no base shows on a dotted circle", "\xCC\x83\r", "\xCC\x83", "\xE2\x97\x8C\xCC\x83", 1},
      {"a byte that is not UTF-8 is kept, shown as Latin-1", "a\xE9" "b\r", "a\xE9" "b", "a\xC3\xA9" "b", 3},
      {"a sequence cut short keeps its bytes", "\xE6\x97" "x\r", "\xE6\x97" "x", "\xC3\xA6\xC2\x97" "x", 3},
      {"Escape inside a sequence still works", "\xD0" "\x1b[D" "z\r", "z\xD0", "z\xC3\x90", 1},
  };
  // The line and the screen differ where cells hold a precomposed form, a dotted circle, or
  // Latin-1 for bytes that are not UTF-8. The cursor counts columns, so "a日本b" ends at 1 + 2 + 2 +
  // 1 = 6.
  for (const Case& k : cases) {
    Utf8Editor e;
    e.console.PushKeys(k.keys.data(), static_cast<int>(k.keys.size()));
    EXPECT_EQ(std::string(e.console.ReadLine(e.out, 63, false, false)), k.line) << k.what;
    EXPECT_EQ(Utf8Row(e.console, 0), k.screen) << k.what;
    EXPECT_EQ(e.console.CursorX(), k.cursor) << k.what;
    EXPECT_TRUE(e.console.InputEmpty()) << k.what;
  }
}

TEST(ReadLineUtf8, WaitsForTheRestOfACharacterTypedInPieces) {
  Utf8Editor e;
  e.console.PushKeys("\xD0", 1);
  std::thread later([&] {
    platform::SleepMs(30);
    e.console.PushKeys("\xBF\r", 2);
  });
  // The lone lead byte 0xD0 makes ReadLine wait for the rest; 0xBF arrives 30 ms later and forms
  // "п".
  EXPECT_EQ(std::string(e.console.ReadLine(e.out, 63, false, false)), "п");
  later.join();
  EXPECT_EQ(Utf8Row(e.console, 0), "п");
}

TEST(ReadLineUtf8, ALongLineScrollsInItsField) {
  Utf8Editor e;
  e.console.GotoXY(30, 0);  // a field of ten columns
  e.console.PushKeys("0123456789abcdef", -1);
  const std::string keys = Keys({kHome, kRight, kRight, "\r"});
  e.console.PushKeys(keys.data(), static_cast<int>(keys.size()));
  // Nothing shown is lost: the whole line comes back.
  EXPECT_EQ(std::string(e.console.ReadLine(e.out, 63, false, false)), "0123456789abcdef");
  // Home shows the first ten characters, and two rights put the cursor at 30 + 2 = 32.
  EXPECT_EQ(Utf8Row(e.console, 0, 30), "0123456789");
  EXPECT_EQ(e.console.CursorX(), 32);
}

TEST(ReadLineUtf8, TheTailOfALongLineShowsWithTheCursorAfterIt) {
  Utf8Editor e;
  e.console.GotoXY(30, 0);
  EXPECT_EQ(e.Read("0123456789abcdef\r", false), "0123456789abcdef");
  // Sixteen characters in ten columns: the last nine show with the cursor after them at 30 + 9 =
  // 39, the field's last column.
  EXPECT_EQ(Utf8Row(e.console, 0, 30), "789abcdef");
  EXPECT_EQ(e.console.CursorX(), 39);

  // Wide characters in a field of nine columns: never half of one at the edge.
  e.console.GotoXY(31, 1);
  EXPECT_EQ(e.Read("日本語日本語\r", false), "日本語日本語");
  // The field from 31 has nine columns; four wide characters take eight, and a fifth would need
  // ten, so the cursor ends at 31 + 8 = 39.
  EXPECT_EQ(Utf8Row(e.console, 1, 31), "語日本語");
  EXPECT_EQ(e.console.CursorX(), 39);
  e.console.GotoXY(31, 3);
  EXPECT_EQ(e.Read(Keys({"日本語日本語", kHome, "\r"}), false), "日本語日本語");
  // At Home the head fills columns 31 to 38, and column 39 stays blank rather than holding half a
  // character.
  EXPECT_EQ(Utf8Row(e.console, 3, 31), "日本語日");
  EXPECT_EQ(e.console.CharAt(39, 3), u' ');
  EXPECT_EQ(e.console.CursorX(), 31);

  // Deleting from the end brings the hidden start back rather than leaving the field empty.
  e.console.GotoXY(30, 2);
  // Seven backspaces leave nine characters, which fit the ten-column field and all show again.
  EXPECT_EQ(e.Read("0123456789abcdef\b\b\b\b\b\b\b\r", false), "012345678");
  EXPECT_EQ(Utf8Row(e.console, 2, 30), "012345678");
}

TEST(ReadLineUtf8, HistoryAndTheAnswerKeepWholeCharacters) {
  Utf8Editor e;
  e.Read("привет\r");
  // Up recalls "привет", and one backspace drops its last two-byte character.
  EXPECT_EQ(e.Read(Keys({kUp, "\b\r"}), false), "приве");
  e.console.GotoXY(0, 1);
  // Room for three bytes: the second two-byte character does not fit and is left out whole.
  EXPECT_EQ(e.Read(Keys({kUp, "\r"}), true, 3), "п");
  // The history keeps the whole recalled line, not the cut answer.
  EXPECT_EQ(e.console.History().back(), "привет");
}

}  // namespace
}  // namespace orvane::console
