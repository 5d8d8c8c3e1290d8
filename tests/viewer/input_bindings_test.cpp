/*
 * Checks how menu choices and wheel movement turn into viewer commands, waiting keys or window
 * calls. The fixture wires a Viewer to a real console grid and a FakeWindow. Each test calls
 * MenuCommand or WheelCommands, then reads back three outlets: the command queue through
 * DrainQueue, the keys left in the grid through WaitingKeys, and the calls the fake window
 * recorded. Table cases pair one input with the exact list of command strings, so the order of the
 * posted commands is checked as well.
 */
#include "viewer/input_bindings.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "viewer/viewer.h"
#include "console/console.h"
#include "viewer/fake_window.h"
#include "viewer/queued_commands.h"
#include "viewer/settings_apply.h"

namespace orvane::viewer {
namespace {

using namespace viewer;
using Commands = std::vector<std::string>;

// Builds n copies of one command string, for wheel cases that post the same step several times; n
// of zero gives an empty list, which is how cases that scroll nothing are written.
Commands Times(std::int32_t code, int n) { return Commands(static_cast<std::size_t>(n), Cmd(code)); }

class InputBindings : public ::testing::Test {
 protected:
  // The grid is 80 by 25 with no host window. grid and window are declared before viewer, so they
  // are built before it and destroyed after it, and the pointers the viewer gets below stay valid
  // for its whole life.
  InputBindings() : grid(nullptr, 80, 25) {
    // Points the settings at a default-constructed root and an empty location before any test
    // reads or writes them, as the auto-detect case does.
    viewer.settings.SetRegistryLocation(platform::SettingsRoot{}, "");
    viewer.console = &grid;
    viewer.window = &window;
    grid.ResetInput(1000);
  }
  // Pops every key the grid holds, in arrival order, into one string; the grid is empty
  // afterwards, so a second call returns an empty string.
  std::string WaitingKeys() {
    std::string s;
    unsigned char b = 0;
    while (grid.PopKey(&b)) s.push_back(static_cast<char>(b));
    return s;
  }

  console::Console grid;
  FakeWindow window;
  Viewer viewer;
};

TEST_F(InputBindings, MenuItemsPostTheirCommands) {
  struct Case {
    int id;
    Commands expected;
  };
  // The queue is drained after each item, so commands from one case never leak into the next. The
  // two page items expect their toggle followed by two redraws because neither page is open in a
  // default viewer. Parser ids map to CmdSelectParser with the offset from kMenuParserFirst,
  // checked at the first, a middle and the ninth, the last one accepted.
  const Case cases[] = {
      {kMenuOpen, {Cmd(CmdOpen)}},
      {kMenuOpenNewWindow, {Cmd(CmdOpenNewWindow)}},
      {kMenuEdit, {Cmd(CmdEditFile)}},
      {kMenuReread, {Cmd(CmdReread)}},
      {kMenuCloseExit, {Cmd(CmdQuit)}},
      {kMenuCancelSearch, {Cmd(CmdCancelSearch)}},
      {kMenuFindNext, {Cmd(CmdFindNext)}},
      {kMenuResetSearch, {Cmd(CmdResetSearch)}},
      {kMenuMatchCase, {Cmd(CmdToggleCase)}},
      {kMenuLiteral, {Cmd(CmdSetSearchType, 0)}},
      {kMenuBoolean, {Cmd(CmdSetSearchType, 1)}},
      {kMenuRegex, {Cmd(CmdSetSearchType, 2)}},
      {kMenuSearchDown, {Cmd(CmdSetDirection, 1)}},
      {kMenuSearchUp, {Cmd(CmdSetDirection, 0)}},
      {kMenuAnimated, {Cmd(CmdToggleAnimatedSearch)}},
      {kMenuJunkFilter, {Cmd(CmdToggleJunkFilter)}},
      {kMenuWrap, {Cmd(CmdToggleWrap)}},
      {kMenuFileInfo, {Cmd(CmdToggleFileInfo), Cmd(CmdRedrawInfo), Cmd(CmdRedrawText)}},
      {kMenuHelp, {Cmd(CmdToggleHelp), Cmd(CmdRedrawInfo), Cmd(CmdRedrawText)}},
      {kMenuTailing, {Cmd(CmdToggleTailing)}},
      {kMenuHexEnabled, {Cmd(CmdToggleHex)}},
      {kMenuHexBytes, {Cmd(CmdSetHexWordSize, 0)}},
      {kMenuHexWords, {Cmd(CmdSetHexWordSize, 1)}},
      {kMenuHexDWords, {Cmd(CmdSetHexWordSize, 2)}},
      {kMenuHexQWords, {Cmd(CmdSetHexWordSize, 3)}},
      {kMenuAlwaysOnTop, {Cmd(CmdSetAlwaysOnTop, 1)}},
      {kMenuTransparency, {Cmd(CmdToggleTransparency)}},
      {kMenuParserFirst, {Cmd(CmdSelectParser, 0)}},
      {kMenuParserFirst + 3, {Cmd(CmdSelectParser, 3)}},
      {kMenuParserFirst + 8, {Cmd(CmdSelectParser, 8)}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(MenuCommand(viewer, c.id)) << c.id;
    EXPECT_EQ(DrainQueue(viewer.queue), c.expected) << c.id;
  }
  // None of the items above may touch the window or push keys; only the items in the later test
  // use those outlets.
  EXPECT_TRUE(window.Calls().empty());
  EXPECT_TRUE(grid.InputEmpty());
}

TEST_F(InputBindings, FrontEndDialogsAndUnknownItemsAreNotHandled) {
  // MenuCommand declines Preferences and About, which the front end shows as dialogs. It also
  // declines the separator, the sentinel, the id just past the ninth parser, zero and negative
  // ids, and posts nothing for any of them.
  for (int id : {int{kMenuPreferences}, int{kMenuAbout}, int{kMenuParserSeparator},
                 kMenuParserFirst + 9, int{kMenuParsersSentinel}, 0, -1}) {
    EXPECT_FALSE(MenuCommand(viewer, id)) << id;
    EXPECT_TRUE(DrainQueue(viewer.queue).empty()) << id;
  }
}

TEST_F(InputBindings, PageItemsCloseTheOtherPageFirst) {
  // With help on page 2 and file info also shown, choosing either page first posts the toggle of
  // the other, so only one page is open after the redraws.
  viewer.helpPage = 2;
  viewer.fileInfoShown = true;
  MenuCommand(viewer, kMenuFileInfo);
  EXPECT_EQ(DrainQueue(viewer.queue),
            (Commands{Cmd(CmdToggleHelp), Cmd(CmdToggleFileInfo), Cmd(CmdRedrawInfo), Cmd(CmdRedrawText)}));
  MenuCommand(viewer, kMenuHelp);
  EXPECT_EQ(DrainQueue(viewer.queue),
            (Commands{Cmd(CmdToggleFileInfo), Cmd(CmdToggleHelp), Cmd(CmdRedrawInfo), Cmd(CmdRedrawText)}));
  // Always on top is set rather than toggled: the posted value is the inverse of the current flag,
  // 0 when it is already on.
  viewer.alwaysOnTop = true;
  MenuCommand(viewer, kMenuAlwaysOnTop);
  EXPECT_EQ(DrainQueue(viewer.queue), Commands{Cmd(CmdSetAlwaysOnTop, 0)});
}

TEST_F(InputBindings, ItemsActingOnTheWindowTheKeysOrTheSettings) {
  // Copy and paste go straight to the window as calls and post nothing to the queue.
  EXPECT_TRUE(MenuCommand(viewer, kMenuCopy));
  EXPECT_TRUE(MenuCommand(viewer, kMenuPaste));
  EXPECT_EQ(window.Calls(), (std::vector<std::string>{"SendCopy", "SendPaste"}));

  // Find and "search from the current line" become the keys Ctrl+F and t for the viewer thread.
  EXPECT_TRUE(MenuCommand(viewer, kMenuFind));
  EXPECT_TRUE(MenuCommand(viewer, kMenuSearchFromCurrent));
  EXPECT_EQ(WaitingKeys(), "\x06t");
  // ...but not into an open prompt's answer.
  viewer.queue.Suspend();
  // Suspend stands in for an open prompt; Resume runs before the check so the queue is back to
  // normal for the rest of the test.
  MenuCommand(viewer, kMenuFind);
  MenuCommand(viewer, kMenuSearchFromCurrent);
  viewer.queue.Resume();
  EXPECT_TRUE(grid.InputEmpty());

  // The toggle is handed to the viewer thread, which alone changes the current settings.
  for (const int after : {0, 1}) {
    // MenuCommand only posts CmdApplySettings, so the stored value still holds the old value, 1 -
    // after, until ExecuteSettingsHandOver runs that command. The first pass therefore goes from 1
    // to 0 and the second from 0 back to 1.
    EXPECT_TRUE(MenuCommand(viewer, kMenuAutoDetect));
    EXPECT_EQ(viewer.settings.GetInt("DetectParsers"), 1 - after);
    viewer::ViewerCommand c;
    ASSERT_TRUE(viewer.queue.Pop(&c));
    ASSERT_EQ(c.code, CmdApplySettings);
    ExecuteSettingsHandOver(viewer, c);
    EXPECT_EQ(viewer.settings.GetInt("DetectParsers"), after);
    DrainQueue(viewer.queue);  // the redraws that follow
  }
}

TEST_F(InputBindings, WheelScrollsLinesOrPages) {
  struct Case {
    int delta;
    int lines;
    bool pages;
    Commands expected;
  };
  // Up is a positive delta and 120 is one notch. Line counts follow delta divided by 120 / lines:
  // with 7 lines the step is 120 / 7 = 17, and 120 / 17 gives 7 lines. Zero or negative lines fall
  // back to 3. In page mode a delta smaller than a page's step scrolls nothing, while a huge line
  // setting still moves one page on a partial notch.
  const Case cases[] = {
      {120, 3, false, Times(CmdLineUp, 3)},
      {-240, 3, false, Times(CmdLineDown, 6)},
      {40, 3, false, Times(CmdLineUp, 1)},     // a third of a notch
      {120, 0, false, Times(CmdLineUp, 3)},    // no system setting: 3
      {-120, -5, false, Times(CmdLineDown, 3)},
      {120, 7, false, Times(CmdLineUp, 7)},    // 120 / (120 / 7) = 7
      {120, 120, false, Times(CmdLineUp, 120)},
      {120, 3, true, Times(CmdPageUp, 1)},     // Shift: a page a notch
      {-360, 3, true, Times(CmdPageDown, 3)},
      {40, 3, true, {}},                       // less than a page's worth
      {0, 3, false, {}},
      // More than a notch's worth of lines, or the page-a-notch setting: pages.
      {120, 121, false, Times(CmdPageUp, 1)},
      {-360, 1000, false, Times(CmdPageDown, 3)},
      {-60, INT_MAX, false, Times(CmdPageDown, 1)},  // a partial notch still moves
      {240, INT_MAX, true, Times(CmdPageUp, 2)},
      {0, INT_MAX, false, {}},
  };
  // Draining after every event means each expectation sees only the commands of its own wheel
  // movement.
  for (const Case& c : cases) {
    WheelCommands(viewer, c.delta, c.lines, c.pages);
    EXPECT_EQ(DrainQueue(viewer.queue), c.expected)
        << "delta " << c.delta << " lines " << c.lines << " pages " << c.pages;
  }
}

}  // namespace
}  // namespace orvane::viewer
