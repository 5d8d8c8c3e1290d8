/*
 * Tests `Prompt` on a 40 x 10 grid: the question and typed answer go on the bottom row in the
 * info-bar colours. Enter returns the answer and adds it to the history; Esc Esc returns empty and
 * leaves the history alone. Either way the text-area region and colours are restored, and exactly
 * a repaint of the info bar, text and status is queued. Commands posted while the prompt is open
 * are dropped because the queue is suspended. The number parser is checked separately for signs,
 * prefixes and saturation.
 */
#include "viewer/prompt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "viewer/viewer.h"
#include "console/console.h"
#include "viewer/queued_commands.h"

namespace orvane::viewer {
namespace {

using namespace viewer;

constexpr int kCols = 40;
constexpr int kRows = 10;
constexpr engine::ColorRef kInfoFore = 0x112233, kInfoBack = 0x445566;
const engine::CellColors kTextColors{0xABCDEF, 0x010203, 0};

// A viewer on a 40 x 10 grid showing "TOP" on the top bar, "r1" .. "r8" in the text area and
// "status" on the bottom bar, with the output region on the text area as the renderer leaves it.
class PromptTest : public ::testing::Test {
 protected:
  PromptTest() : grid(nullptr, kCols, kRows) {
    viewer.settings.SetRegistryLocation(platform::SettingsRoot{}, "");
    // Distinct bar colours let the tests tell the prompt's cells from the text area's.
    viewer.settings.SetInt("InfoColor.Foreground", kInfoFore);
    viewer.settings.SetInt("InfoColor.Background", kInfoBack);
    viewer.console = &grid;
    grid.ResetInput(1000);
    for (int y = 0; y < kRows; ++y) {
      // Each row is written by narrowing the region to that row alone.
      grid.SetRegion(0, y, kCols - 1, y);
      grid.WriteString(y == 0 ? "TOP" : y == kRows - 1 ? "status" : ("r" + std::to_string(y)).c_str());
    }
    // The text-area region and colours left here are the state every prompt must give back.
    grid.SetRegion(0, 1, kCols - 1, kRows - 2);
    grid.SetForeground(kTextColors.foreground);
    grid.SetBackground(kTextColors.background);
  }

  std::string Row(int y) {
    std::string s;
    // Reads each cell as one char and trims trailing blanks, matching the strings written.
    for (int x = 0; x < kCols; ++x) s.push_back(static_cast<char>(grid.CharAt(x, y)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  void ExpectRestoredAndRepaintRequested() {
    EXPECT_EQ(grid.RegionTop(), 1);
    EXPECT_EQ(grid.RegionBottom(), kRows - 2);
    EXPECT_EQ(grid.GetColors(), kTextColors);
    EXPECT_FALSE(viewer.queue.IsSuspended());
    // Exact equality also proves nothing else, such as a command posted during the prompt, is left
    // in the queue.
    const std::vector<std::string> repaint = {Cmd(CmdRedrawInfo), Cmd(CmdRedrawText), Cmd(CmdSetStatus)};
    EXPECT_EQ(DrainQueue(viewer.queue), repaint);
  }

  console::Console grid;
  Viewer viewer;
};

TEST_F(PromptTest, AsksOnTheBottomRowInTheBarColours) {
  grid.PushKeys("12abc\r", -1);
  EXPECT_EQ(Prompt(viewer, kPromptJumpLine), "12abc");
  EXPECT_EQ(Row(kRows - 1), "Enter line number to jump to: 12abc");
  EXPECT_EQ(Row(0), "TOP");
  EXPECT_EQ(Row(kRows - 2), "r8");
  for (int x : {0, 35, kCols - 1}) {
    EXPECT_EQ(grid.CellColorsAt(x, kRows - 1).foreground, kInfoFore) << x;
    EXPECT_EQ(grid.CellColorsAt(x, kRows - 1).background, kInfoBack) << x;
  }
  // A confirmed answer becomes the newest history entry.
  EXPECT_EQ(grid.History().back(), "12abc");
  ExpectRestoredAndRepaintRequested();
}

TEST_F(PromptTest, CancelReturnsNothingAndKeepsTheHistory) {
  grid.PushKeys("abc\x1b\x1b", -1);
  EXPECT_EQ(Prompt(viewer, kPromptSearch), "");
  EXPECT_TRUE(grid.History().empty());
  ExpectRestoredAndRepaintRequested();
}

// "Search for: " plus 40 x's is 52 characters, more than the 40 columns, so the answer wraps. The
// text region scrolls one row, pushing "r1" out and showing "r2" on row 1, while row 0 stays
// outside the region.
TEST_F(PromptTest, ALongAnswerScrollsTheTextAreaButNotTheTopBar) {
  const std::string answer(kCols, 'x');
  grid.PushKeys((answer + "\r").c_str(), -1);
  EXPECT_EQ(Prompt(viewer, kPromptSearch), answer);
  EXPECT_EQ(Row(0), "TOP");
  EXPECT_EQ(Row(1), "r2");
  EXPECT_EQ(Row(kRows - 2) + Row(kRows - 1), "Search for: " + answer);
  ExpectRestoredAndRepaintRequested();
}

// Posts a command from "another thread" each time the prompt's line editor asks for a key.
struct PostingDriver : console::InputDriver {
  explicit PostingDriver(CommandQueue& q) : queue(q) {}
  void Poll() override {
    // Stays true only if every poll saw the queue suspended.
    suspendedSeen = suspendedSeen && queue.IsSuspended();
    // Each poll posts a command that must not survive the prompt.
    queue.Post(CmdLineDown);
    ++polls;
  }
  CommandQueue& queue;
  bool suspendedSeen = true;
  int polls = 0;
};

TEST_F(PromptTest, CommandsPostedWhileItIsOpenAreDropped) {
  PostingDriver driver(viewer.queue);
  ASSERT_TRUE(grid.SetInputDriver(&driver));
  grid.PushKeys("5\r", -1);
  const int pollsBefore = driver.polls;
  EXPECT_EQ(Prompt(viewer, kPromptSkipLines), "5");
  grid.SetInputDriver(nullptr);
  // Proves the driver was polled, so the suspension check means something.
  EXPECT_GT(driver.polls, pollsBefore);
  EXPECT_TRUE(driver.suspendedSeen);
  ExpectRestoredAndRepaintRequested();  // and no CmdLineDown among them
}

TEST(ParsePromptNumber, ReadsASignedDecimalPrefix) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* text;
    std::int64_t value;
  };
  // Leading blanks and tabs are skipped, then at most one sign directly followed by digits is read
  // up to the first non-digit. Values beyond the 64-bit range clamp to its limits.
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"  \t", 0},
      {"42", 42},
      {"  42", 42},
      {"\t+42", 42},
      {"-42", -42},
      {"12abc", 12},
      {"12 34", 12},
      {"+-5", 0},  // one sign only
      {"- 5", 0},  // the digits follow the sign at once
      {"007", 7},
      {"4294967296", 4294967296},  // beyond 32 bits
      {"9223372036854775807", kMax},
      {"9223372036854775808", kMax},  // saturates
      {"99999999999999999999999", kMax},
      {"-9223372036854775808", kMin},
      {"-9223372036854775809", kMin},
      {"-99999999999999999999999", kMin},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePromptNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace orvane::viewer
