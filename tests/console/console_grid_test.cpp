/*
 * Tests the console's character grid. They cover the defaults of a new console and how it fails
 * when too small, resize refusals and replacement, clamping of the scroll region, cursor movement
 * by control bytes, and the fast (row-rotating) and general scroll paths. They also cover clearing
 * and invalidation, `Printf` truncation, driver attachment and message routing, and the tracking
 * allocator. Most tests attach the fixture's `RecordingDriver`, whose recorded calls show the
 * order of the console's `Refresh`, `Scroll` and resize requests and whose `Refresh` clears dirty
 * flags the way a real painter would.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/null_output_driver.h"
#include "console_fixture.h"
#include "platform/message_box.h"

namespace orvane::console {
namespace {

// These receive whatever the error-message hook is given, so the test can check the message
// without showing a box.
std::string g_shownText, g_shownCaption;
void CaptureMessage(const char* text, const char* caption) {
  g_shownText = text;
  g_shownCaption = caption;
}

TEST(ConsoleConstruction, NewConsoleIsBlankWithDefaults) {
  Console c(nullptr, 80, 25);
  EXPECT_EQ(c.Width(), 80);
  EXPECT_EQ(c.Height(), 25);
  EXPECT_EQ(c.RegionRight(), 79);
  EXPECT_EQ(c.RegionBottom(), 24);
  EXPECT_EQ(c.CharAt(79, 24), 0x20);
  EXPECT_TRUE(c.IsDirty(0, 0));
  // A new cell has foreground 0xC0C0C0, background 0 and attribute 0.
  EXPECT_EQ(c.CellColorsAt(3, 3), (CellColors{0xC0C0C0, 0, 0}));
  EXPECT_TRUE(c.GetAutoRefresh());
  EXPECT_TRUE(c.InsertMode());
  EXPECT_TRUE(c.InputEmpty());
  EXPECT_FALSE(c.GetInputEvent().IsSet());
}

TEST(ConsoleConstruction, TooSmallShowsMessageAndThrows) {
  platform::SetErrorMessageHook(CaptureMessage);
  g_shownText.clear();
  try {
    // A 9-column console is refused from inside the constructor.
    Console c(nullptr, 9, 40);
    ADD_FAILURE() << "constructed a 9-column console";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "NO ....");
  }
  // The hook is reset even when nothing was thrown, because `ADD_FAILURE` does not leave the test.
  platform::SetErrorMessageHook(nullptr);
  EXPECT_EQ(g_shownText, "Internal error allocating RAM for console text!");
  EXPECT_EQ(g_shownCaption, "Oh no ...");
}

TEST(ConsoleResize, RefusalsKeepTheOldGrid) {
  Console c(nullptr, 20, 12);
  RecordingDriver driver;
  ASSERT_TRUE(c.SetOutputDriver(&driver));
  c.WriteString("keep");
  struct Case {
    const char* what;
    int columns, rows;
    bool locked, veto;
  } cases[] = {
      {"9 columns", 9, 40, false, false},
      {"9 rows", 40, 9, false, false},
      {"locked", 40, 40, true, false},
      {"driver veto", 40, 40, false, true},
      {"too wide", 32768, 40, false, false},
      {"too many cells", 4100, 4100, false, false},
  };
  // Every refusal path must leave the 20-column grid and its text alone: too few columns or rows,
  // a locked size, a `CanResize` veto, a width of 32768, and 4100 × 4100 = 16,810,000 cells.
  for (const Case& k : cases) {
    c.SetSizeLocked(k.locked);
    driver.allowResize = !k.veto;
    EXPECT_FALSE(c.Resize(k.columns, k.rows, true)) << k.what;
    EXPECT_EQ(c.Width(), 20) << k.what;
    EXPECT_EQ(RowText(c, 0, 0, 3), "keep") << k.what;
  }
}

TEST(ConsoleResize, ReplacesGridResetsRegionAndNotifies) {
  Console c(nullptr, 20, 12);
  RecordingDriver driver;
  ASSERT_TRUE(c.SetOutputDriver(&driver));
  c.SetRegion(2, 2, 8, 8);
  c.WriteString("xy");
  driver.calls.clear();
  ASSERT_TRUE(c.Resize(30, 15, true));
  EXPECT_EQ(c.Width(), 30);
  EXPECT_EQ(c.RegionRight(), 29);
  EXPECT_EQ(c.RegionBottom(), 14);
  EXPECT_EQ(c.CursorX(), 0);
  // The resized grid is new and blank: the "xy" written at the region origin (2,2) is gone, and
  // the cursor is back at 0.
  EXPECT_EQ(RowText(c, 2, 2, 3), "  ");
  EXPECT_EQ(driver.calls, (std::vector<std::string>{"OnResizing", "OnResized"}));
  driver.calls.clear();
  // With the last argument false, only `OnResized` is sent; with true, `OnResizing` comes first.
  ASSERT_TRUE(c.Resize(10, 10, false));
  EXPECT_EQ(driver.calls, (std::vector<std::string>{"OnResized"}));
}

TEST(ConsoleRegion, SetRegionOrdersClampsAndHomesCursor) {
  Console c(nullptr, 20, 12);
  c.GotoXY(3, 3);
  // Reversed corners are sorted, and setting a region homes the cursor to its absolute top-left,
  // here (2,1).
  c.SetRegion(10, 5, 2, 1);
  EXPECT_EQ(c.RegionLeft(), 2);
  EXPECT_EQ(c.RegionTop(), 1);
  EXPECT_EQ(c.RegionRight(), 10);
  EXPECT_EQ(c.RegionBottom(), 5);
  EXPECT_EQ(c.AbsoluteCursorX(), 2);
  EXPECT_EQ(c.AbsoluteCursorY(), 1);
  // After sorting, x −5..50 clamps to 0..19 and y −1..100 clamps to 0..11.
  c.SetRegion(-5, 100, 50, -1);
  EXPECT_EQ(c.RegionLeft(), 0);
  EXPECT_EQ(c.RegionTop(), 0);
  EXPECT_EQ(c.RegionRight(), 19);
  EXPECT_EQ(c.RegionBottom(), 11);
  c.SetRegion(4, 4, 7, 6);
  c.GotoXY(100, -3);  // clamped to the region
  // `GotoXY` is region-relative: x 100 clamps to the region's last column (7−4=3) and y −3 clamps
  // to 0.
  EXPECT_EQ(c.CursorX(), 3);
  EXPECT_EQ(c.CursorY(), 0);
}

// Cursor movement of the control bytes, table-driven: start position, byte, expected cursor.
TEST(ConsoleWrite, ControlBytesMoveTheCursor) {
  struct Case {
    const char* what;
    int x, y;
    const char* text;
    int expectX, expectY;
  } cases[] = {
      {"TAB mid-stop", 5, 0, "\t", 8, 0},
      {"TAB on a stop", 8, 0, "\t", 16, 0},
      {"TAB second-to-last column wraps", 18, 0, "\t", 0, 1},
      {"BS at column 0 goes to previous row end", 0, 3, "\b", 19, 2},
      {"BS at the origin stays on row 0", 0, 0, "\b", 19, 0},
      {"LF is also a carriage return", 7, 2, "\n", 0, 3},
      {"CR", 7, 2, "\r", 0, 2},
      {"BEL does not move", 7, 2, "\a", 7, 2},
      {"last column wraps", 19, 4, "z", 0, 5},
  };
  // The tab cases imply stops every 8 columns: 5→8 and 8→16, while from 18 the next stop (24) lies
  // past the 20 columns, so the cursor wraps to the next row.
  for (const Case& k : cases) {
    Console c(nullptr, 20, 12);
    c.GotoXY(k.x, k.y);
    c.WriteString(k.text);
    EXPECT_EQ(c.CursorX(), k.expectX) << k.what;
    EXPECT_EQ(c.CursorY(), k.expectY) << k.what;
  }
}

TEST(ConsoleWrite, TabWritesSpacesUpToTheStop) {
  Console c(nullptr, 20, 12);
  FillRows(c);
  c.GotoXY(5, 0);
  c.WriteString("\t");
  // From column 5, columns 5–7 become spaces while 4 and the stop column 8 keep their digits.
  EXPECT_EQ(RowText(c, 0, 4, 8), "4   8");
  c.GotoXY(18, 1);
  c.WriteString("\t");
  // From column 18, the spaces fill 18–19 and the cursor moves to the next row without writing
  // there.
  EXPECT_EQ(RowText(c, 1, 17, 19), "7  ");
  EXPECT_EQ(RowText(c, 2, 0, 1), "c1");  // stopped after the last column
}

TEST(ConsoleWrite, CharactersTakeCurrentColoursAndBeepIsForwarded) {
  Console c(nullptr, 20, 12);
  RecordingDriver driver;
  ASSERT_TRUE(c.SetOutputDriver(&driver));
  c.SetForeground(0x0000FF);
  c.SetBackground(0x00FF00);
  c.SetAttribute(1);
  c.WriteString(std::string("A\xE9\a").c_str());
  EXPECT_EQ(c.CharAt(0, 0), 'A');
  // The byte 0xE9 is stored as 0xE9 and not sign-extended, and BEL is passed to the driver's
  // `Beep` without taking a cell or moving the cursor.
  EXPECT_EQ(c.CharAt(1, 0), 0xE9);  // bytes are zero-extended
  EXPECT_EQ(c.CellColorsAt(0, 0), (CellColors{0x0000FF, 0x00FF00, 1}));
  EXPECT_EQ(driver.beeps, 1);
  EXPECT_EQ(c.CursorX(), 2);
}

TEST(ConsoleWrite, WrapAtBottomRightScrollsWholeGridByRotation) {
  Console c(nullptr, 10, 10);
  RecordingDriver driver;
  ASSERT_TRUE(c.SetOutputDriver(&driver));
  FillRows(c);
  c.Refresh();  // paint: no dirty cells left
  Cell* oldTopRow = c.CellAt(0, 0);
  driver.calls.clear();
  c.GotoXY(9, 9);
  // Writing into the bottom-right cell of a full-grid region wraps and scrolls the whole grid up
  // one row. "Z" stays at (9,8), and row 9 is blank.
  c.WriteString("Z");
  EXPECT_EQ(c.CursorX(), 0);
  EXPECT_EQ(c.CursorY(), 9);
  EXPECT_EQ(RowText(c, 0), "b123456789");
  EXPECT_EQ(RowText(c, 8), "j12345678Z");
  EXPECT_EQ(RowText(c, 9), "          ");
  EXPECT_EQ(c.CellAt(0, 9), oldTopRow);  // the row storage was rotated, not copied
  EXPECT_NE(std::find(driver.calls.begin(), driver.calls.end(), "Scroll 0,-1 0,0-9,9"),
            driver.calls.end());
}

TEST(ConsoleWrite, FastPathLeavesOnlyTheNewRowDirty) {
  Console c(nullptr, 10, 10);
  RecordingDriver driver;
  ASSERT_TRUE(c.SetOutputDriver(&driver));
  FillRows(c);
  c.Refresh();
  c.ScrollRect(0, -1, 0, 0, 9, 9);
  std::vector<std::string> expected;
  // With auto refresh on, the driver's `Scroll` moves what is already painted, so only the newly
  // blanked row 9 is dirty.
  for (int x = 0; x < 10; ++x) expected.push_back(std::to_string(x) + ",9");
  EXPECT_EQ(DirtyCells(c), expected);
}

TEST(ConsoleWrite, FastPathWithoutAutoRefreshRepaintsEverything) {
  // No driver scroll follows, so the moved rows must be repainted from the grid.
  Console c(nullptr, 10, 10);
  RecordingDriver driver;
  ASSERT_TRUE(c.SetOutputDriver(&driver));
  FillRows(c);
  c.Refresh();
  c.SetAutoRefresh(false);
  driver.calls.clear();
  c.ScrollRect(0, -1, 0, 0, 9, 9);
  EXPECT_EQ(DirtyCells(c).size(), 100u);
  // The one `Refresh` recorded is the repaint that precedes the move; afterwards every one of the
  // 10 × 10 cells is dirty.
  EXPECT_EQ(driver.calls, (std::vector<std::string>{"Refresh 0,0-9,9"}));  // no Scroll
}

TEST(ConsoleWrite, LineFeedAtBottomOfSmallRegionScrollsOnlyTheRegion) {
  Console c(nullptr, 12, 10);
  FillRows(c);
  for (int y = 2; y <= 4; ++y) c.CellAt(2, y)->character = static_cast<std::uint16_t>('A' + y);
  c.SetRegion(2, 2, 5, 4);
  // Region-relative (1,0) is absolute (3,2), the region's top row, so this line feed only moves
  // down.
  c.GotoXY(1, 0);
  c.WriteString("\n");
  EXPECT_EQ(c.CursorX(), 0);
  EXPECT_EQ(c.CursorY(), 1);
  // (1,2) is the region's bottom row (absolute row 4). The line feed scrolls columns 2–5 of rows
  // 2–4 up one, blanks row 4 there and keeps the cursor on that row.
  c.GotoXY(1, 2);
  c.WriteString("\n");
  EXPECT_EQ(c.CursorX(), 0);
  EXPECT_EQ(c.CursorY(), 2);
  EXPECT_EQ(RowText(c, 1), "b12345678901");  // outside the region: untouched
  EXPECT_EQ(RowText(c, 2), "c1D345678901");
  EXPECT_EQ(RowText(c, 3), "d1E345678901");
  EXPECT_EQ(RowText(c, 4), "e1    678901");
  EXPECT_EQ(RowText(c, 5), "f12345678901");
}

// General path: a rectangle inside a filled grid, shifted by various amounts.
TEST(ConsoleScroll, GeneralPathMovesAndBlanks) {
  struct Case {
    const char* what;
    int dx, dy;
    const char* rows[4];  // columns 2..5 of rows 2..5 afterwards
  } cases[] = {
      {"up one", 0, -1, {"d345", "e345", "f345", "    "}},
      {"down one", 0, 1, {"    ", "c345", "d345", "e345"}},
      {"left two", -2, 0, {"45  ", "45  ", "45  ", "45  "}},
      {"right one", 1, 0, {" c34", " d34", " e34", " f34"}},
      {"diagonal", 1, 1, {"    ", " c34", " d34", " e34"}},
      {"beyond the rectangle", 0, -100, {"    ", "    ", "    ", "    "}},
      {"far beyond", 0x7FFFFFFF, -0x7FFFFFFF, {"    ", "    ", "    ", "    "}},
  };
  // The rectangle is columns 2–5 of rows 2–5. Moving up one gives row 2 the old row 3 ("d345"),
  // and the vacated cells become spaces.
  for (const Case& k : cases) {
    Console c(nullptr, 12, 10);
    FillRows(c);
    // Mark column 2 with the row letter so horizontal moves show.
    for (int y = 2; y <= 5; ++y) c.CellAt(2, y)->character = static_cast<std::uint16_t>('a' + y);
    c.ScrollRect(k.dx, k.dy, 5, 5, 2, 2);  // corners given reversed on purpose
    for (int i = 0; i < 4; ++i) EXPECT_EQ(RowText(c, 2 + i, 2, 5), k.rows[i]) << k.what << " row " << i;
    // The rows above and below, and the columns either side, prove the move stays inside the
    // rectangle.
    EXPECT_EQ(RowText(c, 1), "b12345678901") << k.what;
    EXPECT_EQ(RowText(c, 6), "g12345678901") << k.what;
    EXPECT_EQ(RowText(c, 3, 0, 1), "d1") << k.what;
    EXPECT_EQ(RowText(c, 3, 6, 7), "67") << k.what;
  }
}

TEST(ConsoleScroll, RefreshesBeforeMovingAndScrollsDriverWhenAutoRefresh) {
  Console c(nullptr, 12, 10);
  RecordingDriver driver;
  ASSERT_TRUE(c.SetOutputDriver(&driver));
  c.SetRegion(0, 0, 11, 8);
  driver.calls.clear();
  c.ScrollRect(0, 1, 1, 1, 4, 4);
  // `ScrollRect` first refreshes the region (rows 0–8, not the whole grid) and then asks the
  // driver to scroll the rectangle.
  EXPECT_EQ(driver.calls, (std::vector<std::string>{"Refresh 0,0-11,8", "Scroll 0,1 1,1-4,4"}));
  EXPECT_EQ(c.ScrollCount(), 1u);
  EXPECT_TRUE(c.GetCursorVisible());  // hidden only for the refresh
}

TEST(ConsoleOutput, ClearRectBlanksWithCurrentColoursAndInvalidateForcesRefresh) {
  Console c(nullptr, 12, 10);
  RecordingDriver driver;
  ASSERT_TRUE(c.SetOutputDriver(&driver));
  FillRows(c);
  c.SetBackground(0x123456);
  // The corners are sorted and clamped to columns 1–11 of rows 2–3, so column 0 keeps its row
  // letter.
  c.ClearRect(20, 3, 1, 2);  // clamped and ordered
  EXPECT_EQ(RowText(c, 2), "c           ");
  EXPECT_EQ(RowText(c, 3), "d           ");
  EXPECT_EQ(c.CellColorsAt(5, 3).background, 0x123456u);
  EXPECT_EQ(RowText(c, 4), "e12345678901");

  c.SetAutoRefresh(false);
  c.Refresh();
  driver.calls.clear();
  c.Invalidate(3, 3, 1, 1);
  // Even with auto refresh off, `Invalidate` asks the driver to repaint at once, with the corners
  // sorted.
  EXPECT_EQ(driver.calls, (std::vector<std::string>{"Refresh 1,1-3,3"}));
  c.Invalidate(2, 2, 2, 2);
  driver.calls.clear();
  // Negative corners are accepted, and nothing is dirty because the recording driver's `Refresh`
  // cleared the flags.
  EXPECT_TRUE(c.AnyDirty(-5, -5, 2, 2) == false);  // the driver painted it
}

TEST(ConsoleOutput, PrintfFormatsAndCutsAtMessageSize) {
  Console c(nullptr, 40, 10);
  c.Printf("%d-%s-%c", 42, "x", 'y');
  EXPECT_EQ(RowText(c, 0, 0, 7), "42-x-y  ");
  c.GotoXY(0, 1);
  c.SetMessageSize(4);
  c.Printf("%s", "abcdef");
  // A message size of 4 keeps only three characters of "abcdef".
  EXPECT_EQ(RowText(c, 1, 0, 4), "abc  ");
  EXPECT_EQ(c.Allocator().LiveBlocks(), 12u);  // 10 rows, the row table and the input ring
}

TEST(ConsoleDrivers, AttachRouteAndNullDriverName) {
  // The handle is only stored and compared, never used as a real window.
  Console c(reinterpret_cast<WindowHandle>(0x1234), 20, 10);
  EXPECT_FALSE(c.SetOutputDriver(nullptr));
  EXPECT_FALSE(c.SetInputDriver(nullptr));
  NullOutputDriver null;
  EXPECT_STREQ(null.Name(), "Tessera NULL Output Driver");
  EXPECT_TRUE(c.SetOutputDriver(&null));
  EXPECT_EQ(null.Window(), reinterpret_cast<WindowHandle>(0x1234));
  EXPECT_EQ(null.AttachedConsole(), &c);
  // With only an output driver attached, no message is consumed.
  EXPECT_FALSE(c.RouteMessage(1, 2, 3));

  struct Consumer : InputDriver {
    int seen = 0;
    bool HandleMessage(MessageCode m, MessageWParam, MessageLParam) override {
      ++seen;
      return m == 7;
    }
  } in;
  EXPECT_TRUE(c.SetInputDriver(&in));
  EXPECT_EQ(in.AttachedConsole(), &c);
  EXPECT_FALSE(c.RouteMessage(1, 0, 0));
  EXPECT_TRUE(c.RouteMessage(7, 0, 0));
  // The input driver sees both messages, but only 7 is reported as handled.
  EXPECT_EQ(in.seen, 2);

  std::string longName(2050, 'n');
  null.SetName(longName.c_str());
  // A 2050-character name is refused and the old name stays; 2049 characters are accepted.
  EXPECT_STREQ(null.Name(), "Tessera NULL Output Driver");
  longName.pop_back();
  null.SetName(longName.c_str());
  EXPECT_EQ(std::string(null.Name()).size(), 2049u);
}

TEST(TrackingAllocator, TracksBlocksResizesAndFreesAll) {
  TrackingAllocator a;
  // A zero-size request yields null, and freeing null does nothing.
  EXPECT_EQ(a.Allocate(0), nullptr);
  a.Free(nullptr);
  char* p = static_cast<char*>(a.Allocate(10));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
  std::memcpy(p, "0123456789", 10);
  void* q = a.Allocate(100);
  EXPECT_EQ(a.LiveBytes(), 110u);
  EXPECT_EQ(a.LiveBlocks(), 2u);
  p = static_cast<char*>(a.Reallocate(p, 5000));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p, 10), "0123456789");
  // `LiveBytes` follows each block's current size: 10+100, then 5000+100, then 4+100.
  EXPECT_EQ(a.LiveBytes(), 5100u);
  p = static_cast<char*>(a.Reallocate(p, 4));
  EXPECT_EQ(std::string(p, 4), "0123");
  EXPECT_EQ(a.LiveBytes(), 104u);
  // Reallocating to 0 frees the block and returns null, and reallocating null allocates a new
  // block.
  EXPECT_EQ(a.Reallocate(p, 0), nullptr);
  EXPECT_EQ(a.LiveBlocks(), 1u);
  void* r = a.Reallocate(nullptr, 8);
  EXPECT_NE(r, nullptr);
  a.Free(q);
  EXPECT_EQ(a.LiveBytes(), 8u);
  // r is left for the destructor (the sanitizer build reports a leak if it is not freed).
}

}  // namespace
}  // namespace orvane::console
