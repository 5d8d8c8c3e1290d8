// The GDI console window's pure helpers: selection shapes, clipboard text, pasted bytes and the
// fitted window size.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/gdi/gdi_selection.h"

namespace orvane::console {
namespace {

// SelectionRects takes the anchor (ax, ay), the current cell (cx, cy) and the grid width, here 80.
// It fills out with inclusive cell rectangles and returns how many it wrote. In line-wrap mode the
// first row runs from its start column to column 79, middle rows are whole, and the last row ends
// at its end column, whichever way the drag went. For example, 70,2 to 5,4 gives 70..79 on row 2,
// 0..79 on row 3 and 0..5 on row 4. Rectangular mode only sorts the two corners.
TEST(GdiSelection, RectsFollowTheDragShape) {
  struct Case {
    const char* what;
    bool lineWrap;
    int ax, ay, cx, cy;
    std::vector<CellRect> rects;
  } cases[] = {
      {"line-wrap drag up over three rows",
       true,
       70,
       2,
       5,
       4,
       {{70, 2, 79, 2}, {0, 3, 79, 3}, {0, 4, 5, 4}}},
      {"line-wrap drag back up", true, 5, 4, 70, 2, {{70, 2, 79, 2}, {0, 3, 79, 3}, {0, 4, 5, 4}}},
      {"line-wrap over two rows", true, 78, 7, 1, 8, {{78, 7, 79, 7}, {0, 8, 1, 8}}},
      {"line-wrap within one row", true, 9, 3, 2, 3, {{2, 3, 9, 3}}},
      {"rectangular from any corner", false, 70, 2, 5, 4, {{5, 2, 70, 4}}},
      {"single cell", false, 4, 4, 4, 4, {{4, 4, 4, 4}}},
  };
  for (const Case& c : cases) {
    // Three rectangles is the most any case here expects.
    CellRect out[3];
    const int n = SelectionRects(c.lineWrap, c.ax, c.ay, c.cx, c.cy, 80, out);
    EXPECT_EQ(std::vector<CellRect>(out, out + n), c.rects) << c.what;
  }
}

// Sets characters straight into the grid cells, so the rows hold known text without moving the
// cursor or going through any write path.
void PutRow(Console& console, int y, const char* text) {
  for (int x = 0; text[x]; ++x)
    console.CellAt(x, y)->character = static_cast<unsigned char>(text[x]);
}

// SelectionText copies the same shapes as bytes. Line-wrap rows are joined without breaks: 7,1 to
// 2,3 takes "rst" from row 1, all of row 2 and "EFG" from row 3. A rectangle ends every row with
// CR LF, but a single row gets no break at all.
TEST(GdiSelection, TextOfADragAsTheClipboardGetsIt) {
  Console console(nullptr, 10, 10);
  PutRow(console, 0, "abcdefghij");
  PutRow(console, 1, "klmnopqrst");
  PutRow(console, 2, "uvwxyzABCD");
  PutRow(console, 3, "EFGHIJKLMN");
  struct Case {
    const char* what;
    bool lineWrap;
    int ax, ay, cx, cy;
    std::string text;
  } cases[] = {
      {"line-wrap rows join without breaks", true, 7, 1, 2, 3, "rstuvwxyzABCDEFG"},
      {"line-wrap dragged upwards", true, 2, 3, 7, 1, "rstuvwxyzABCDEFG"},
      {"rectangle 4 x 3: every row ends in CR LF", false, 6, 1, 3, 3, "nopq\r\nxyzA\r\nHIJK\r\n"},
      {"one row: no line break", false, 5, 0, 2, 0, "cdef"},
      {"one row in line-wrap mode", true, 2, 0, 5, 0, "cdef"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SelectionText(console, c.lineWrap, c.ax, c.ay, c.cx, c.cy), c.text) << c.what;
}

// The byte copy keeps only the low byte of each character, so U+263A comes out as ':'. The wide
// copy keeps the full character. Untouched cells come back as spaces, and the rectangle 0,0..1,1
// ends both of its rows with CR LF.
TEST(GdiSelection, WideTextKeepsWhatTheByteCopyCuts) {
  Console console(nullptr, 10, 10);
  PutRow(console, 0, "ab");
  console.CellAt(2, 0)->character = 0x263A;
  EXPECT_EQ(SelectionText(console, false, 0, 0, 2, 0), "ab:");  // only the low byte
  EXPECT_EQ(SelectionWideText(console, false, 0, 0, 2, 0), std::wstring(L"ab\x263A"));
  EXPECT_EQ(SelectionWideText(console, false, 0, 0, 1, 1), std::wstring(L"ab\r\n  \r\n"));
}

// A character two cells wide is copied once: its filler cell holds no text.
TEST(GdiSelection, WideCharacterIsCopiedOnce) {
  Console console(nullptr, 10, 10);
  PutRow(console, 0, "a");
  console.CellAt(1, 0)->character = 0x4E2D;
  // This filler cell after the wide character is skipped by the wide copy, so 'b' directly follows
  // the wide character.
  console.CellAt(2, 0)->character = 0xFDD0;
  console.CellAt(3, 0)->character = 'b';
  EXPECT_EQ(SelectionWideText(console, false, 0, 0, 3, 0), std::wstring(L"a\x4E2D" L"b"));
}

// The marks drawn over a cell are copied after its character; the byte copy has no room for them.
TEST(GdiSelection, MarksFollowTheirCharacter) {
  Console console(nullptr, 10, 10);
  PutRow(console, 0, "aqb");
  // Only the two non-zero marks reach the copy; the zero entry adds nothing.
  console.CellAt(1, 0)->character.marks = {0x0303, 0x0304, 0};
  EXPECT_EQ(SelectionWideText(console, false, 0, 0, 2, 0), std::wstring(L"aq\x0303\x0304" L"b"));
  EXPECT_EQ(SelectionText(console, false, 0, 0, 2, 0), "aqb");
}

// Pops queued input bytes until PopKey reports the queue empty.
std::string Drain(Console& c) {
  std::string s;
  unsigned char b;
  while (c.PopKey(&b)) s.push_back(static_cast<char>(b));
  return s;
}

TEST(GdiPaste, LineEndsArriveAsEnter) {
  Console console(nullptr, 10, 10);
  std::atomic<bool> stop{false};
  // The count is of bytes queued: CR LF becomes a single CR, so six pasted bytes arrive as five.
  EXPECT_EQ(PushPastedText(console, "ab\r\ncd", stop), 5);
  EXPECT_EQ(Drain(console), "ab\rcd");
}

TEST(GdiPaste, WaitsForRoomInsteadOfDroppingBytes) {
  Console console(nullptr, 10, 10);
  // With room for only three bytes, the paster must block until this thread pops bytes. All eight
  // still arrive, in order.
  ASSERT_TRUE(console.ResetInput(4));  // holds 3 bytes
  std::atomic<bool> stop{false};
  int pushed = 0;
  std::thread paster([&] { pushed = PushPastedText(console, "abcdefgh", stop); });
  std::string got;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The deadline bounds this reading loop if bytes stop arriving.
  while (got.size() < 8 && std::chrono::steady_clock::now() < giveUp) {
    unsigned char b;
    if (console.PopKey(&b))
      got.push_back(static_cast<char>(b));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  paster.join();
  EXPECT_EQ(got, "abcdefgh");
  EXPECT_EQ(pushed, 8);
}

TEST(GdiPaste, StopEndsAWaitOnAFullQueue) {
  Console console(nullptr, 10, 10);
  ASSERT_TRUE(console.ResetInput(4));
  std::atomic<bool> stop{false};
  int pushed = -1;
  std::thread paster([&] { pushed = PushPastedText(console, "abcdef", stop); });
  while (!console.InputFull()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop = true;
  paster.join();
  EXPECT_EQ(pushed, 3);
  EXPECT_EQ(Drain(console), "abc");
}

// FittedWindowSize takes columns, rows, cell width, cell height, frame width, frame height and the
// two extras. Width is (80 + extra column) * 8 + 16 and height is (25 + extra row) * 16 + 59. With
// both extras set, that gives 81 * 8 + 16 = 664 and 26 * 16 + 59 = 475.
TEST(GdiFit, WindowHoldsTheGridPlusTheFrame) {
  struct Case {
    bool extraColumn, extraRow;
    WindowSize size;
  } cases[] = {
      {false, false, {80 * 8 + 16, 25 * 16 + 59}},
      {true, false, {81 * 8 + 16, 25 * 16 + 59}},
      {false, true, {80 * 8 + 16, 26 * 16 + 59}},
      {true, true, {81 * 8 + 16, 26 * 16 + 59}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FittedWindowSize(80, 25, 8, 16, 16, 59, c.extraColumn, c.extraRow), c.size)
        << c.extraColumn << c.extraRow;
}

}  // namespace
}  // namespace orvane::console
