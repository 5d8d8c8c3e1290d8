#include "viewer/text_area.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/file_lines_db.h"
#include "engine/hex_line_source.h"
#include "engine/mirc_parser.h"
#include "viewer/engine_config.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

constexpr engine::ColorRef kTextFg = 0x112233;
constexpr engine::ColorRef kTextBg = 0x445566;

class TextArea : public ViewerFixture {
 protected:
  // Opens content with the text parser and distinctive text colours, scanned to the end.
  void OpenText(std::string_view content, int cols = 80, int rows = 25) {
    Set("DetectParsers", 0);
    Set("TextColor.Foreground", kTextFg);
    Set("TextColor.Background", kTextBg);
    ASSERT_TRUE(Open(content, cols, rows));
    WaitForScan();
  }
  engine::CellColors ColorsAt(int x, int y) { return console->CellColorsAt(x, y); }
  void DrainQueue() {
    viewer::ViewerCommand command;
    while (viewer.queue.Pop(&command)) {
    }
  }
  void Draw() { DrawTextArea(viewer, 0, -1); }
};

TEST_F(TextArea, ShortFileLeavesTheRestBlankInTextColours) {
  OpenText("first\nsecond\n", 40, 10);
  Draw();
  const std::vector<std::string> expected{"first", "second", "", "", "", "", "", ""};
  EXPECT_EQ(TextRows(), expected);
  const engine::CellColors text{kTextFg, kTextBg, 0};
  for (int y : {1, 3, 8})
    for (int x : {0, 20, 39}) EXPECT_EQ(ColorsAt(x, y), text) << x << "," << y;
}

TEST_F(TextArea, TheLoopDrawsTheFirstScreenAndTheBars) {
  OpenText("first\nsecond\n", 40, 10);
  Settle();
  EXPECT_EQ(Row(1), "first");
  EXPECT_EQ(Row(2), "second");
  EXPECT_EQ(Row(0).substr(0, 2), " " + filePath.substr(0, 1));
  EXPECT_NE(Row(9).find("Next search from line 1."), std::string::npos) << Row(9);
  EXPECT_FALSE(console->AnyDirty(0, 0, 39, 9));  // everything drawn has been painted
}

TEST_F(TextArea, LineEndsAndNulShowAsSpaces) {
  OpenText(std::string("ab\r\n\0cd", 7), 80, 10);
  Draw();
  EXPECT_EQ(console->CharAt(2, 1), ' ');  // the line feed the text line keeps
  // The character column of the hex view hands the raw bytes over.
  View().hex = true;
  View().current = View().hexSource.get();
  Draw();
  const std::string row = Row(1);
  ASSERT_GE(row.size(), 7u);
  EXPECT_EQ(row.substr(row.size() - 7), "ab   cd");
}

TEST_F(TextArea, JunkFilterClearsTheHighBitOfEachByte) {
  OpenText("caf\xE9\xA0x\n", 40, 10);
  viewer.junkFilter = true;
  Draw();
  EXPECT_EQ(Row(1), "cafi x");
  viewer.junkFilter = false;
  Draw();
  EXPECT_EQ(console->CharAt(3, 1), 0xE9);
  EXPECT_EQ(console->CharAt(4, 1), 0xA0);
}

TEST_F(TextArea, HorizontalOffsetShiftsTheLine) {
  OpenText("0123456789abcdef\n", 40, 10);
  View().column = 10;
  Draw();
  EXPECT_EQ(Row(1), "abcdef");
  // Only the low 32 bits of the offset count.
  View().column = (std::uint64_t{1} << 32) + 12;
  Draw();
  EXPECT_EQ(Row(1), "cdef");
}

TEST(ColorRunClipping, ClipsToTheVisibleColumns) {
  struct Case {
    std::int32_t start, length;
    std::uint32_t column;
    int cols;
    bool shown;
    int first, end;
  };
  const Case cases[] = {
      {5, 10, 0, 80, true, 5, 15},     // fully visible
      {2, 10, 5, 80, true, 0, 7},      // starts left of the offset, ends on screen: from column 0
      {80, 5, 0, 80, false, 0, 0},     // starts exactly at column cols
      {79, 5, 0, 80, true, 79, 80},    // starts in the last column: cut at the edge
      {0, 5, 5, 80, false, 0, 0},      // ends exactly at the offset
      {10, 0, 0, 80, false, 0, 0},     // empty run
      {100, 10, 95, 80, true, 5, 15},  // offset and start both beyond the screen width
      {0x7FFFFFF0, 0x20, 0, 80, false, 0, 0},  // no overflow near the top of the range
  };
  for (const Case& c : cases) {
    int first = -1, end = -1;
    const bool shown = ClipColorRun(c.start, c.length, c.column, c.cols, &first, &end);
    EXPECT_EQ(shown, c.shown) << c.start << "+" << c.length << " @" << c.column;
    if (shown && c.shown) {
      EXPECT_EQ(first, c.first) << c.start;
      EXPECT_EQ(end, c.end) << c.start;
    }
  }
}

// Marks the UTF-8 parser keeps beside the cells land on their base's cell from the offset on,
// and a plain character drawn there later carries none.
TEST_F(TextArea, MarksAreDrawnOverTheirBaseFromTheOffset) {
  OpenText("abq\xCC\x83" "cd\xE6\x97\xA5\xCC\x81" "e\n", 40, 10);
  View().parserIndex = 4;
  Rebuild(viewer, true, false);
  WaitForScan();
  View().column = 1;
  Draw();
  EXPECT_EQ(console->CharAt(1, 1), 'q');
  EXPECT_EQ(console->CellAt(1, 1)->character.marks, (std::array<std::uint16_t, 3>{0x0303, 0, 0}));
  EXPECT_EQ(console->CharAt(4, 1), 0x65E5);
  EXPECT_EQ(console->CellAt(4, 1)->character.marks, (std::array<std::uint16_t, 3>{0x0301, 0, 0}));
  EXPECT_FALSE(console->CellAt(0, 1)->character.HasMarks());
  EXPECT_FALSE(console->CellAt(5, 1)->character.HasMarks());
  View().column = 3;
  Draw();
  EXPECT_FALSE(console->CellAt(0, 1)->character.HasMarks());  // 'c' where 'q' was
  EXPECT_FALSE(console->CellAt(1, 1)->character.HasMarks());
  EXPECT_TRUE(console->CellAt(2, 1)->character.HasMarks());
}

TEST_F(TextArea, ParsedColoursAreDrawnFromTheOffsetUnlessIgnored) {
  // Chat log: "ab" plain, "cdefgh" in palette colour 4, then plain again.
  OpenText("ab\x03" "04cdefgh\x0Fij\n", 40, 10);
  View().parserIndex = 3;
  Rebuild(viewer, true, false);
  WaitForScan();
  View().column = 4;
  Draw();
  ASSERT_EQ(Row(1), "efghij");
  const engine::ColorRef red = engine::MircParser::PaletteColor(4);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(ColorsAt(x, 1).foreground, red) << x;
  EXPECT_NE(ColorsAt(4, 1).foreground, red);

  Set("IgnoreParsedColors", 1);
  Draw();
  EXPECT_EQ(ColorsAt(0, 1), (engine::CellColors{kTextFg, kTextBg, 0}));
}

TEST_F(TextArea, HitLineIsInvertedAndTermsOnItsWrappedPartHighlighted) {
  Set("WrapText", 1);
  // One logical line that wraps at 20 columns; the term "XYZ" lies on its second display line.
  OpenText("before\n" + std::string(20, 'a') + "XYZb\nafter\n", 20, 10);
  Draw();
  ASSERT_EQ(Row(3), "XYZb");
  auto& s = View().search;
  s.hitPresent = true;
  s.hitLine = 1;
  s.hitTerms = {{20, 3}};
  Draw();
  const engine::CellColors inverted{0xFFFFFF - kTextFg, 0xFFFFFF - kTextBg, 0};
  const engine::CellColors highlight{0xFFFFFF, 255, 0};
  for (int x : {0, 10, 19}) EXPECT_EQ(ColorsAt(x, 2), inverted) << x;
  for (int x = 0; x < 3; ++x) EXPECT_EQ(ColorsAt(x, 3), highlight) << x;
  EXPECT_EQ(ColorsAt(3, 3), (engine::CellColors{kTextFg, kTextBg, 0}));
  EXPECT_EQ(ColorsAt(0, 1), (engine::CellColors{kTextFg, kTextBg, 0}));
  EXPECT_EQ(Row(3), "XYZb");  // the characters stay

  // Drawing only the hit row (as a one-row scroll band does) still paints the term below it.
  Draw();
  {
    console::ScopedConsoleLock hold(console->Lock());
    for (int x = 0; x < 3; ++x) console->CellAt(x, 3)->colors = engine::CellColors{1, 2, 0};
  }
  DrawTextArea(viewer, 1, 1);
  EXPECT_EQ(ColorsAt(0, 3), highlight);

  // Underline as attribute; no inversion when the line highlight is off.
  Set("Highlight.Underline", 1);
  Set("Highlight.Line", 0);
  Draw();
  EXPECT_EQ(ColorsAt(0, 2), (engine::CellColors{kTextFg, kTextBg, 0}));
  EXPECT_EQ(ColorsAt(1, 3), (engine::CellColors{0xFFFFFF, 255, 1}));
  Set("Highlight.Terms", 0);
  Draw();
  EXPECT_EQ(ColorsAt(1, 3), (engine::CellColors{kTextFg, kTextBg, 0}));
}

TEST_F(TextArea, HexModeInvertsTheHitRowWithoutTerms) {
  std::string content;
  for (int i = 0; i < 8; ++i) content += "line " + std::to_string(i) + "...\n";  // 10 bytes each
  OpenText(content, 80, 10);
  View().hex = true;
  View().current = View().hexSource.get();
  const std::uint32_t perLine = View().hexSource->BytesPerLine();
  auto& s = View().search;
  s.hitPresent = true;
  s.hitLine = 4;  // starts at byte 40
  s.hitTerms = {{0, 4}};
  Draw();
  const int hitRow = static_cast<int>(40 / perLine) + 1;
  const engine::CellColors plain{kTextFg, kTextBg, 0};
  for (int y = 1; y <= 8; ++y) {
    for (int x : {0, 5, 79}) {
      const engine::CellColors c = ColorsAt(x, y);
      if (y == hitRow)
        EXPECT_EQ(c, (engine::CellColors{0xFFFFFF - kTextFg, 0xFFFFFF - kTextBg, 0})) << x << "," << y;
      else
        EXPECT_EQ(c, plain) << x << "," << y;
    }
  }
}

TEST_F(TextArea, MissingRowsAskForARedrawOnlyWhileTheScanRuns) {
  OpenText("one\ntwo\n", 40, 10);
  DrainQueue();
  Draw();
  EXPECT_FALSE(viewer.queue.Contains(viewer::CmdRedrawText));

  SlowReads(30);
  std::string big;
  while (big.size() < 300000) big += "a line of text that is long enough\n";
  ASSERT_TRUE(Open(big, 40, 10));
  ASSERT_FALSE(View().textSource->IsComplete());
  View().topLine = 1000000;  // far beyond what the scan has found yet
  DrainQueue();
  Draw();
  EXPECT_TRUE(viewer.queue.Contains(viewer::CmdRedrawText));
  EXPECT_EQ(Row(1), "");
}

class TextAreaScroll : public TextArea {
 protected:
  void SetUp() override {
    std::string content;
    for (int i = 0; i < 100; ++i) content += "line " + std::to_string(i) + "\n";
    OpenText(content, 40, 10);  // 8 text rows
    Draw();
  }
  void Mark(int x, int y) {
    console::ScopedConsoleLock hold(console->Lock());
    console->CellAt(x, y)->character = '#';
  }
  // What the Up and Down keys do: move the view and accumulate the delta.
  void Scroll(int delta) {
    View().topLine = static_cast<std::uint64_t>(static_cast<std::int64_t>(View().topLine) - delta);
    viewer.scrollDelta += delta;
    viewer.scrollPending = true;
    viewer.textDirty = true;
  }
};

TEST_F(TextAreaScroll, OneLineDownMovesTheRowsAndDrawsOnlyTheNewBottomRow) {
  Mark(30, 4);  // a cell no redraw of row 4 would keep
  Scroll(-1);
  ApplyLineScroll(viewer);
  EXPECT_FALSE(viewer.textDirty);
  EXPECT_FALSE(viewer.scrollPending);
  EXPECT_EQ(viewer.scrollDelta, 0);
  EXPECT_EQ(Row(1), "line 1");
  EXPECT_EQ(Row(8), "line 8");
  EXPECT_EQ(console->CharAt(30, 3), '#');  // moved up with its row, not redrawn
  EXPECT_EQ(Row(9), "");                   // the bar row is left alone
}

TEST_F(TextAreaScroll, LinesUpDrawOnlyTheTopBand) {
  View().topLine = 10;
  Draw();
  Mark(30, 5);
  Scroll(+2);
  ApplyLineScroll(viewer);
  EXPECT_FALSE(viewer.textDirty);
  EXPECT_EQ(Row(1), "line 8");
  EXPECT_EQ(Row(2), "line 9");
  EXPECT_EQ(Row(3), "line 10");
  EXPECT_EQ(console->CharAt(30, 7), '#');
}

TEST_F(TextAreaScroll, MoreThanAScreenfulRedrawsEverything) {
  Mark(30, 4);
  for (int i = 0; i < 9; ++i) Scroll(-1);
  ApplyLineScroll(viewer);
  EXPECT_TRUE(viewer.textDirty);
  EXPECT_EQ(console->CharAt(30, 4), '#');  // nothing moved yet: the full redraw comes next
  Draw();
  EXPECT_EQ(Row(1), "line 9");
  EXPECT_EQ(Row(4), "line 12");
}

TEST_F(TextAreaScroll, PagesAreRedrawnInsteadOfScrolled) {
  viewer.helpPage = 1;
  viewer.infoDirty = false;
  Scroll(-1);
  ApplyLineScroll(viewer);
  EXPECT_TRUE(viewer.textDirty);
  EXPECT_TRUE(viewer.infoDirty);
  EXPECT_FALSE(viewer.scrollPending);
  EXPECT_EQ(viewer.scrollDelta, 0);
}

}  // namespace
}  // namespace orvane::viewer
