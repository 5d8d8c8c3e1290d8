// GCC 12 reports a false "may be used uninitialized" inside <regex> and <functional> when
// they are instantiated in sanitizer builds; the warning is off for this test file only.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "viewer/info_bars.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "platform/error_text.h"
#include "viewer/engine_config.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

// FormatThousands puts a comma before each group of three digits counted from the right, from 0 up
// to the largest 64-bit value.
TEST(FormatThousands, GroupsDigitsInThrees) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {1234567, "1,234,567"},
      {100000000, "100,000,000"},
      {18446744073709551615ull, "18,446,744,073,709,551,615"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatThousands(value), text) << value;
}

// OpenScanned turns detection off, so the file opens with parser 0, and waits for the scan so the
// figures are final. Bottom reads the last grid row.
class InfoBars : public ViewerFixture {
 protected:
  void OpenScanned(std::string_view content, int cols = 80, int rows = 25) {
    Set("DetectParsers", 0);
    ASSERT_TRUE(Open(content, cols, rows));
    WaitForScan();
  }
  std::string Bottom() { return Row(console->Height() - 1); }
};

TEST_F(InfoBars, TopBarShowsNamePositionSizeAndFlags) {
  Set("WrapText", 1);
  OpenScanned("ab\n0123456789a\nx");  // 3 lines, the widest 12 characters with its line feed
  DrawBars(viewer);
  // The figures are top line:column / line count:widest line, then six flag columns. With its
  // trailing space, `right` is 18 columns, so it starts at column 80 - 1 - 18 = 61. The row read
  // back stops at 78 columns, without that space.
  const std::string right = "1:1 / 3:12 _____w ";
  const std::string top = Row(0);
  EXPECT_EQ(top.substr(0, filePath.size() + 1), " " + filePath);
  // The figures, with their trailing space, end one column short of the edge.
  ASSERT_EQ(top.size(), 78u);
  EXPECT_EQ(top.substr(80 - 1 - right.size()), "1:1 / 3:12 _____w");

  // Each flag has its own column: a (animated search), h (hex), j (junk filter), t (tailing), u
  // (wide) and w (wrap). An underscore shows the flag is off.
  struct Case {
    const char* flags;
    std::function<void()> set;
  };
  const Case cases[] = {
      {"a____w", [&] { Set("AnimatedSearch", 1); }},
      {"_h___w", [&] { View().hex = true; }},
      {"__j__w", [&] { viewer.junkFilter = true; }},
      {"___t_w", [&] { View().tailing = true; }},
      {"____uw", [&] { window.wide = true; }},
      {"______", [&] { View().wrap = false; }},
  };
  for (const Case& c : cases) {
    // The baseline for each case is wrap on and every other flag off, so that only the case's
    // setter differs.
    Set("AnimatedSearch", 0);
    View().hex = false;
    viewer.junkFilter = false;
    View().tailing = false;
    window.wide = false;
    View().wrap = true;
    c.set();
    DrawBars(viewer);
    // The six flags fill columns 72 to 77.
    EXPECT_EQ(Row(0).substr(72), c.flags);
  }

  View().topLine = 1;
  View().column = 1233;
  DrawBars(viewer);
  EXPECT_NE(Row(0).find(" 2:1,234 / 3:12 "), std::string::npos) << Row(0);
}

// A 40-column grid forces the long path to be cut.
TEST_F(InfoBars, ChangedFileIsMarkedAndLongNameCut) {
  OpenScanned("one\ntwo\n", 40);
  DrawBars(viewer);
  // 40 columns less the figures "1:1 / 2:4 ______ " and two: 21 for the name.
  const std::string expected = (" " + filePath).substr(0, 18) + "...";
  ASSERT_GT(filePath.size(), 21u);
  // The cut name with its "..." fills columns 0 to 20, column 21 is a space, and the figures start
  // at 22.
  EXPECT_EQ(Row(0).substr(0, 22), expected + " ");
  EXPECT_EQ(Row(0).substr(22), "1:1 / 2:4 ______");

  // Growing the file after the scan marks the top bar with '*' in column 0.
  Append("three\n");
  DrawBars(viewer);
  EXPECT_EQ(Row(0)[0], '*');
}

TEST_F(InfoBars, BottomBarShowsStatusScanAndSearchState) {
  OpenScanned("a\nb\nc\nd\n");
  auto& s = View().search;
  struct Case {
    std::uint64_t next;
    std::int32_t direction, type;
    bool sensitive, searching, pendingEnd;
    const char* status;
    const char* expected;
  };
  // The next line is shown one-based. The direction, type and case are spelled out while they fit,
  // and a 13-digit line forces the short form such as "(u/r/s)". While searching, progress is next
  // + 1 over the line count: 2 of 4 lines gives 50.0%. The wait-for-scan notice leaves room only
  // for the short form.
  const Case cases[] = {
      {0, 1, 0, false, false, false, "", "  Next search from line 1. (down, literal, case insensitive)"},
      {41, -1, 2, true, false, false, "", "  Next search from line 42. (up, regex, case sensitive)"},
      {6, 1, 1, false, false, false, "Hi", " Hi Next search from line 7. (down, boolean, case insensitive)"},
      // 12 digits still leave 39 columns: the long form; 13 digits: the short one.
      {123456789011, 1, 0, false, false, false, "",
       "  Next search from line 123,456,789,012. (down, literal, case insensitive)"},
      {1234567890122, -1, 2, true, false, false, "", "  Next search from line 1,234,567,890,123. (u/r/s)"},
      {1234567890122, 1, 1, false, false, false, "", "  Next search from line 1,234,567,890,123. (d/b/i)"},
      {1, 1, 0, false, true, false, "", "  (Searching: 50.0%/2/4)"},
      {1, 1, 0, false, false, true, "", "  (Waiting for file scan to finish) Next search from line 2. (d/l/i)"},
  };
  for (const Case& c : cases) {
    s.nextSearchLine = c.next;
    s.direction = c.direction;
    s.searchType = c.type;
    s.caseSensitive = c.sensitive;
    s.searching = c.searching;
    viewer.pendingEnd = c.pendingEnd;
    viewer.statusMessage = c.status;
    DrawBars(viewer);
    EXPECT_EQ(Bottom(), c.expected);
  }
  // Leaves `searching` off again after the last case set it.
  s.searching = false;
}

// On a 10x10 grid, the status is cut to nine characters after its leading space. The top bar drops
// the name, and the figures are cut at the edge. The '#' at (3, 1) shows the grid did not scroll.
TEST_F(InfoBars, TextTooLongForTheWindowIsCutInsteadOfSpillingIntoTheText) {
  OpenScanned("one\ntwo\n", 10, 10);
  viewer.statusMessage = std::string(100, 'S');
  {
    console::ScopedConsoleLock hold(console->Lock());
    console->CellAt(3, 1)->character = '#';
  }
  DrawBars(viewer);
  EXPECT_EQ(Bottom(), " SSSSSSSSS");
  EXPECT_EQ(console->CharAt(3, 1), '#');  // the grid did not scroll
  EXPECT_EQ(Row(0), "1:1 / 2:4");  // no room for the name; the figures are cut at the edge
}

// Drawing the bars flushes rows 0 and 24 but leaves the dirty text cell at (5, 3) alone, and it
// also updates the scroll bars.
TEST_F(InfoBars, OnlyTheBarRowsArePainted) {
  OpenScanned("one\ntwo\n");
  {
    console::ScopedConsoleLock hold(console->Lock());
    console->CellAt(5, 3)->dirty = 1;
  }
  DrawBars(viewer);
  EXPECT_FALSE(console->AnyDirty(0, 0, 79, 0));
  EXPECT_FALSE(console->AnyDirty(0, 24, 79, 24));
  EXPECT_TRUE(console->IsDirty(5, 3));
  EXPECT_GT(window.scrollBarUpdates, 0);
}

// While the scan runs, the top bar ends in a percentage and a spinner character, and the bottom
// bar says the file is being scanned. Once the scan is complete, both disappear.
TEST_F(InfoBars, ProgressAndScanStateShowOnlyWhileTheScanRuns) {
  ASSERT_TRUE(OpenWhileScanning());
  ASSERT_FALSE(View().textSource->IsComplete());
  DrawBars(viewer);
  EXPECT_TRUE(std::regex_search(Row(0), std::regex(R"( ______ \(\d{1,3}\.\d%\) [-/\\|]$)"))) << Row(0);
  EXPECT_EQ(Bottom().substr(0, 18), "  (Scanning file) ");

  WaitForScan();
  DrawBars(viewer);
  EXPECT_TRUE(std::regex_search(Row(0), std::regex(R"( ______$)"))) << Row(0);
  EXPECT_EQ(Bottom().find("Scanning"), std::string::npos);
}

}  // namespace
}  // namespace orvane::viewer

namespace orvane::viewer {
namespace {

// A block that cannot be read ends the scan early; the bottom bar says so, with the reason.
TEST_F(InfoBars, FailedScanIsShownWithItsReason) {
  // Every file opened gets a read hook that fails block 3 with error code 5. Every other block
  // reads normally.
  SetOpenFileHook([](engine::BlockFile& file) {
    file.SetReadFaultHook([](std::uint64_t block, engine::ReadStage) {
      return block == 3 ? engine::ReadFault{engine::ReadFault::Fail, 5} : engine::ReadFault{};
    });
  });
  std::string text;
  while (text.size() < 100000) text += "a line of text that is long enough\n";
  Set("DetectParsers", 0);
  ASSERT_TRUE(Open(text));
  WaitForScan();
  ASSERT_TRUE(View().textSource->ScanFailed());
  DrawBars(viewer);
  // The bottom bar begins with the failure and the platform's text for code 5.
  EXPECT_EQ(Bottom().rfind("  (File scan failed: " + platform::ErrorText(5) + ") ", 0), 0u) << Bottom();
}

}  // namespace
}  // namespace orvane::viewer
