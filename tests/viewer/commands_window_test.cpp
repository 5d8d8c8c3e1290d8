// Window commands: the grid size after sizing the window, topmost and transparency.
#include <gtest/gtest.h>

#include "engine/file_lines_db.h"
#include "viewer/commands.h"
#include "viewer/commands_test_util.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

using test_util::NumberedLines;
using test_util::ResizeCommand;

class WindowCommands : public ViewerFixture {};

// Each dimension is held to a minimum on its own, 80 columns and 10 rows, so 40x5 gives 80x10 and
// 79x30 gives 80x30. A maximized window still sizes the grid, but the stored Width and Height keep
// the previous case's 80x30.
TEST_F(WindowCommands, ResizeKeepsTheMinimumGridAndRecordsTheSize) {
  struct Case {
    int cols, rows;
    bool maximized;
    int gridCols, gridRows;
    int storedWidth, storedHeight, storedMaximized;
  };
  const Case cases[] = {
      {120, 40, false, 120, 40, 120, 40, 0},
      {40, 5, false, 80, 10, 80, 10, 0},   // below the minimum: 80 x 10
      {79, 30, false, 80, 30, 80, 30, 0},
      {150, 50, true, 150, 50, 80, 30, 1},  // maximized: the restored size stays
  };
  ASSERT_TRUE(Open(NumberedLines(100)));
  Settle();
  // The cases run in order on one open view, so the maximized case depends on the size stored by
  // the case before it.
  for (const Case& c : cases) {
    window.maximized = c.maximized;  // saving the settings records the window's state too
    viewer.queue.Post(ResizeCommand(c.cols, c.rows, c.maximized));
    Settle();
    EXPECT_EQ(console->Width(), c.gridCols);
    EXPECT_EQ(console->Height(), c.gridRows);
    EXPECT_EQ(viewer.settings.GetInt("Width"), c.storedWidth);
    EXPECT_EQ(viewer.settings.GetInt("Height"), c.storedHeight);
    EXPECT_EQ(viewer.settings.GetInt("Maximized"), c.storedMaximized);
    // The title carries the grid size and the parser name.
    EXPECT_EQ(window.title, "file.txt - Orvane 1.0 (" + std::to_string(c.gridCols) + "x" +
                                std::to_string(c.gridRows) + ", Text)");
  }
}

// Each line is 150 characters plus a line feed, 151 in all, so at 80 columns it wraps into 2
// display lines and 10 lines give 20. At 160 columns each line fits, and the count drops back to
// 10.
TEST_F(WindowCommands, ResizeWhileWrappingRewrapsAtTheNewWidth) {
  Set("WrapText", 1);
  ASSERT_TRUE(Open(test_util::LinesOfWidth(10, 150)));  // with the line feed: 2 rows of 80
  WaitForScan();
  Settle();
  EXPECT_EQ(View().textSource->GetLineCount(), 20u);
  viewer.queue.Post(ResizeCommand(160, 25, false));  // 1 row of 160
  Settle();
  EXPECT_EQ(View().textSource->GetLineCount(), 10u);
  // The window has been told at least once that topmost is off.
  EXPECT_TRUE(window.Called("SetTopmost 0"));
}

// Transparency is sent with the stored alpha of 150 both when it turns on and when it turns off.
TEST_F(WindowCommands, TopmostAndTransparencyFollowTheirState) {
  Set("AlphaLevel", 150);
  ASSERT_TRUE(Open(NumberedLines(3)));
  Settle();
  Post(viewer::CmdSetAlwaysOnTop, 1);
  Post(viewer::CmdToggleTransparency);
  Settle();
  EXPECT_TRUE(viewer.alwaysOnTop);
  EXPECT_TRUE(window.Called("SetTopmost 1"));
  EXPECT_EQ(viewer.settings.GetInt("Transparent"), 1);
  EXPECT_TRUE(window.Called("SetTransparency 1 150"));
  Post(viewer::CmdToggleTransparency);
  Settle();
  EXPECT_EQ(viewer.settings.GetInt("Transparent"), 0);
  EXPECT_TRUE(window.Called("SetTransparency 0 150"));
}

}  // namespace
}  // namespace orvane::viewer
