// Search commands: finding past the end, resetting, and turning round after a hit.
#include <gtest/gtest.h>

#include "engine/file_lines_db.h"
#include "search/search_driver.h"
#include "viewer/commands.h"
#include "viewer/commands_test_util.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

using test_util::NumberedLines;

// Opens a 20-line file and waits for the scan to finish, so that `count` holds the final line
// count that the cases use as the end of the file.
class SearchCommands : public ViewerFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Open(NumberedLines(20)));
    WaitForScan();
    Settle();
    count = View().textSource->GetLineCount();
  }
  search::SearchState& State() { return View().search; }
  std::uint64_t count = 0;
};

// With `nextSearchLine` at the line count, there is nothing left to search. FindNext reports the
// end instead of starting, and only a reset makes the next FindNext search again.
TEST_F(SearchCommands, FindNextAtTheLineCountReportsTheEndUntilReset) {
  Post(viewer::CmdFindNext);  // no search string yet: ignored
  ExecuteCommands(viewer);
  EXPECT_FALSE(State().searching);

  State().searchString = "line";
  State().nextSearchLine = count;
  search::SetHit(State(), 3, {});
  Post(viewer::CmdFindNext);
  Settle();
  EXPECT_FALSE(State().searching);
  EXPECT_EQ(viewer.statusMessage, kSearchedPastEnd);

  // A reset sets the next line back to 0, drops the hit and clears the status message, but it
  // keeps the search string.
  Post(viewer::CmdResetSearch);
  Settle();
  EXPECT_EQ(State().nextSearchLine, 0u);
  EXPECT_FALSE(State().hitPresent);
  EXPECT_EQ(viewer.statusMessage, "");

  Post(viewer::CmdFindNext);
  // ExecuteCommands runs the queued command without settling, so the search is still seen running.
  ExecuteCommands(viewer);
  EXPECT_TRUE(State().searching);
}

TEST_F(SearchCommands, TurningRoundMovesTheNextLineTwoLinesWithinTheFile) {
  struct Case {
    std::int32_t direction;  // before
    std::uint32_t asked;     // CmdSetDirection's p1: 1 down, 0 up
    std::uint64_t next;      // nextSearchLine before; kCount stands for the line count
    std::uint64_t expected;
  };
  // The all-ones value marks "the line count", which is known only after SetUp. It is swapped for
  // `count` before use and in the check.
  constexpr std::uint64_t kCount = ~std::uint64_t{0};
  const Case cases[] = {
      {1, 0, 10, 8},  {1, 0, 1, 0},            {1, 0, 0, 0},
      {-1, 1, 10, 12}, {-1, 1, kCount, kCount}, {1, 1, 10, 10},  // same direction: stays
      {-1, 0, 10, 10},
  };
  // Turning round moves the next line by two toward the new direction, within 0..count. Up from 10
  // gives 8, from 1 gives 0, and from 0 stays 0. Down from 10 gives 12, and from count stays
  // count. Asking for the current direction leaves the line alone.
  for (const Case& c : cases) {
    const std::uint64_t next = c.next == kCount ? count : c.next;
    State().direction = c.direction;
    State().nextSearchLine = next;
    Post(viewer::CmdSetDirection, c.asked);
    ExecuteCommands(viewer);
    EXPECT_EQ(State().nextSearchLine, c.expected == kCount ? count : c.expected)
        << "from " << next << " direction " << c.direction << " asked " << c.asked;
    EXPECT_EQ(State().direction, c.asked ? 1 : -1);
  }
  // Near the end: never beyond the line count.
  State().direction = -1;
  // Turning down from count - 1 would give count + 1, which is held at count.
  State().nextSearchLine = count - 1;
  Post(viewer::CmdSetDirection, 1);
  ExecuteCommands(viewer);
  EXPECT_EQ(State().nextSearchLine, count);

  // A running search keeps its direction and line.
  State().searching = true;
  State().nextSearchLine = 10;
  // Before this, the direction is 1, set by the near-end step. While `searching` is true, the
  // toggle changes neither the direction nor the line.
  Post(viewer::CmdToggleDirection);
  ExecuteCommands(viewer);
  EXPECT_EQ(State().direction, 1);
  EXPECT_EQ(State().nextSearchLine, 10u);
  State().searching = false;
}

// The search type starts at 0 and cycles 1, 2 and then back to 0. Case sensitivity starts off, and
// the animated-search toggle is written to the settings.
TEST_F(SearchCommands, OptionsCycleAndToggle) {
  for (const std::int32_t expected : {1, 2, 0}) {
    Post(viewer::CmdCycleSearchType);
    ExecuteCommands(viewer);
    EXPECT_EQ(State().searchType, expected);
  }
  Post(viewer::CmdToggleCase);
  ExecuteCommands(viewer);
  EXPECT_TRUE(State().caseSensitive);
  Post(viewer::CmdToggleAnimatedSearch);
  ExecuteCommands(viewer);
  EXPECT_EQ(viewer.settings.GetInt("AnimatedSearch"), 1);
}

}  // namespace
}  // namespace orvane::viewer
