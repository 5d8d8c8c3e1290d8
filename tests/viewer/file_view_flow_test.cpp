// A file view used the way a user uses it: keys in, screen out, through the real loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/console.h"
#include "engine/file_lines_db.h"
#include "viewer/info_bars.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

std::string NumberedLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "row " + std::to_string(i) + "\n";
  return text;
}

class FileViewFlow : public ViewerFixture {};

TEST_F(FileViewFlow, FirstScreenAppearsWhileTheScanRuns) {
  SlowReads(3);
  std::string text = NumberedLines(300000);
  ASSERT_TRUE(Open(text));
  for (int i = 0; i < 300 && (Row(1) != "row 1" || Row(23) != "row 23"); ++i) Pass();  // rows may land a pass apart
  EXPECT_FALSE(View().textSource->IsComplete());
  EXPECT_EQ(Row(1), "row 1");
  EXPECT_EQ(Row(23), "row 23");
  EXPECT_NE(Row(24).find("(Scanning file) "), std::string::npos) << Row(24);
  EXPECT_NE(Row(0).find("%) "), std::string::npos) << Row(0);
}

TEST_F(FileViewFlow, SearchPromptMovesToAWrappedHitAndHighlightsItsSecondRow) {
  Set("WrapText", 1);
  std::string text = NumberedLines(100);
  text += std::string(90, 'a') + "NEEDLE" + std::string(20, 'b') + "\n";  // wraps at 80 columns
  text += NumberedLines(100);
  ASSERT_TRUE(Open(text));
  WaitForScan();
  Settle();
  Keys("\\needle\r");
  Settle();
  ASSERT_TRUE(View().search.hitPresent);
  // The hit is the display line from which the rest of the logical line still matches: the
  // wrapped continuation, which holds the whole term.
  const std::uint64_t hit = View().search.hitLine;
  EXPECT_EQ(hit, 101u);
  const int row = static_cast<int>(hit - View().topLine) + 1;
  ASSERT_GT(row, 0);
  ASSERT_LT(row, 24);
  EXPECT_EQ(Row(row).substr(10, 6), "NEEDLE");
  const auto term = console->CellColorsAt(10, row);
  EXPECT_EQ(term.background, 255u);  // the highlight colours
  EXPECT_EQ(term.foreground, 16777215u);
  const auto plain = console->CellColorsAt(30, row);  // the rest of the hit row is inverted
  EXPECT_EQ(plain.foreground, 0xFFFFFFu - 13158600u);
  EXPECT_NE(Row(24).find("Next search from line 103."), std::string::npos) << Row(24);
}

TEST_F(FileViewFlow, UpdateCheckStartsOnceOnTheSixthPass) {
  ASSERT_TRUE(Open(NumberedLines(10)));
  auto checks = [&] {
    const auto calls = window.Calls();
    return std::count(calls.begin(), calls.end(), "StartUpdateCheck");
  };
  Pass(5);
  EXPECT_EQ(checks(), 0);
  Pass();
  EXPECT_EQ(checks(), 1);
  Pass(30);
  EXPECT_EQ(checks(), 1);
}

TEST_F(FileViewFlow, DigitKeySwitchesTheParserAndTheTitle) {
  ASSERT_TRUE(Open(NumberedLines(10)));
  Settle();
  EXPECT_EQ(window.title, "file.txt - Orvane 1.0 (80x25, Text)");
  Keys("2");
  Settle();
  EXPECT_EQ(View().parserIndex, 1u);
  EXPECT_EQ(window.title, "file.txt - Orvane 1.0 (80x25, Binary)");
  Keys("7");  // no seventh parser
  Settle();
  EXPECT_EQ(View().parserIndex, 1u);
}

TEST_F(FileViewFlow, F1StepsThroughTheHelpPagesAndBack) {
  ASSERT_TRUE(Open(NumberedLines(10)));
  Settle();
  const std::string f1 = "\x1b[M";
  const char* expected[] = {" (Page 1 of 3)", " (Page 2 of 3)", " (Page 3 of 3)"};
  for (const char* header : expected) {
    Keys(f1);
    Settle();
    EXPECT_EQ(Row(2), header);
  }
  Keys(f1);
  Settle();
  EXPECT_EQ(Row(1), "row 1");
}

TEST_F(FileViewFlow, WaitingForTheScanVanishesOnceTheEndIsReached) {
  // The state of a pass in which a waiting End ran just before the end of the scan was noticed:
  // the bars were drawn while the wait was still marked.
  ASSERT_TRUE(Open(NumberedLines(100)));
  WaitForScan();
  Settle();
  viewer.pendingEnd = true;
  DrawBars(viewer);
  ASSERT_NE(Row(24).find("(Waiting for file scan to finish) "), std::string::npos);
  Pass(2);
  EXPECT_FALSE(viewer.pendingEnd.load());
  EXPECT_EQ(Row(24).find("Waiting"), std::string::npos) << Row(24);
}

}  // namespace
}  // namespace orvane::viewer
