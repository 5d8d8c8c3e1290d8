// Moving the view through the command handler: paging past the end, End with and without a
// running scan, and the horizontal bounds.
#include <gtest/gtest.h>

#include "engine/file_lines_db.h"
#include "viewer/commands.h"
#include "viewer/commands_test_util.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

using test_util::LinesOfWidth;
using test_util::NumberedLines;

class NavigationCommands : public ViewerFixture {};

TEST_F(NavigationCommands, PagingPastTheEndSettlesOnTheLastLine) {
  ASSERT_TRUE(Open(NumberedLines(30)));  // 23 text rows
  Settle();
  const std::uint64_t count = View().current->GetLineCount();
  Post(viewer::CmdPageDown);
  Pass();
  EXPECT_EQ(View().topLine, 23u);  // no bound while paging: rows beyond the end are blank
  Post(viewer::CmdPageDown);
  Pass();
  EXPECT_EQ(View().topLine, count - 1);  // the loop brings it back to the last line
  Post(viewer::CmdPageUp);
  Pass();
  EXPECT_EQ(View().topLine, count - 1 - 23);
  Post(viewer::CmdPageUp);
  Pass();
  EXPECT_EQ(View().topLine, 0u);
}

TEST_F(NavigationCommands, EndShowsTheLastScreenOnlyWhenTheFileIsLonger) {
  struct Case {
    int lines;
    bool jumps;  // the file has more lines than the 23 text rows
  };
  for (const Case c : {Case{5, false}, Case{22, false}, Case{100, true}}) {
    ASSERT_TRUE(Open(NumberedLines(c.lines)));
    WaitForScan();
    Settle();
    Post(viewer::CmdEnd);
    Settle();
    const std::uint64_t count = View().current->GetLineCount();
    EXPECT_EQ(View().topLine, c.jumps ? count - 23 : 0u) << c.lines << " lines";
    EXPECT_FALSE(viewer.pendingEnd);
    viewer::EndFileView(viewer);
  }
  started = false;
}

TEST_F(NavigationCommands, EndDuringTheScanWaitsForItUnlessNavigationCancels) {
  for (const bool cancel : {false, true}) {
    SlowReads(20);
    ASSERT_TRUE(Open(NumberedLines(6000)));
    ASSERT_FALSE(View().textSource->IsComplete()) << "the scan must still run for this test";
    Post(viewer::CmdEnd);
    Pass();
    EXPECT_TRUE(viewer.pendingEnd);
    EXPECT_EQ(View().topLine, 0u);
    if (cancel) {
      Post(viewer::CmdHome);
      Pass();
      EXPECT_FALSE(viewer.pendingEnd);
    }
    WaitForScan();
    Settle();
    EXPECT_FALSE(viewer.pendingEnd);
    const std::uint64_t count = View().current->GetLineCount();
    EXPECT_EQ(View().topLine, cancel ? 0u : count - 23) << (cancel ? "cancelled" : "waited");
    viewer::EndFileView(viewer);
  }
  started = false;
}

TEST_F(NavigationCommands, ColumnsStopAtTheWidestLine) {
  struct Case {
    int width;         // every line this wide; with its line feed one more (the widest line)
    int rightSteps;    // CmdColumnRight posted this often; window of 80 columns
    std::uint64_t afterSteps;
    std::uint64_t afterPages[2];  // after one and two CmdPageRight from column 0
  };
  const Case cases[] = {
      {10, 5, 0, {0, 0}},          // everything fits: nothing moves
      {79, 5, 0, {0, 0}},          // exactly the window's width
      {80, 5, 0, {0, 0}},          // one column more: the last useful column is 0
      {199, 500, 119, {80, 119}},  // column + 1 stays below 200 - 80; pages stop at 200 - 80 - 1
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Open(LinesOfWidth(40, c.width)));
    WaitForScan();
    Settle();
    ASSERT_EQ(View().current->GetWidestLine(), c.width + 1);
    for (int i = 0; i < c.rightSteps; ++i) Post(viewer::CmdColumnRight);
    Settle();
    EXPECT_EQ(View().column, c.afterSteps) << "width " << c.width;
    Post(viewer::CmdHome);
    Post(viewer::CmdPageRight);
    Settle();
    EXPECT_EQ(View().column, c.afterPages[0]) << "width " << c.width;
    Post(viewer::CmdPageRight);
    Settle();
    EXPECT_EQ(View().column, c.afterPages[1]) << "width " << c.width;
    Post(viewer::CmdPageLeft);
    Post(viewer::CmdPageLeft);
    Settle();
    EXPECT_EQ(View().column, 0u);
    viewer::EndFileView(viewer);
  }
  started = false;
}

TEST_F(NavigationCommands, UnknownCodesAreDropped) {
  ASSERT_TRUE(Open(NumberedLines(50)));
  Settle();
  Post(9999);
  Post(0);
  Post(viewer::CmdLineDown);
  ExecuteCommands(viewer);
  EXPECT_EQ(View().topLine, 1u);
}

}  // namespace
}  // namespace orvane::viewer
