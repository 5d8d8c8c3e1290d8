// The menu bar drawn in the grid: keys, letters and clicks choose the items a desktop menu
// would, grayed items are not chosen (unless the front end explains them), the grid is put back.
#include "viewer/menu_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/console_fixture.h"

namespace orvane::viewer {
namespace {

const std::string kEsc = "\x1b\x1b", kUp = "\x1b[A", kDown = "\x1b[B", kRight = "\x1b[C", kLeft = "\x1b[D",
                  kEnd = "\x1b[F", kF10 = "\x1b[V";

class MenuBarTest : public ::testing::Test {
 protected:
  MenuBarTest() : console(nullptr, 80, 25) {}

  std::vector<MenuItem> Bar() {
    MenuState state;
    state.viewPresent = true;
    state.wrap = true;
    return MenuBarNow(state);  // Find next and Cancel search grayed: no search string, no search
  }
  int Run(const std::string& keys, int menu = 0, std::vector<int> explained = {}) {
    console.PushKeys(keys.data(), static_cast<int>(keys.size()));
    GridMenuBar bar(console, Bar(), MenuBarColors{}, explained);
    return bar.Run(menu);
  }
  std::string Row(int y) { return console::ShownRow(console, y); }

  console::Console console;
};

TEST_F(MenuBarTest, KeysAndLettersChooseItems) {
  struct Case {
    std::string keys;
    int menu;
    int chosen;
  } cases[] = {
      {"\r", 0, kMenuOpen},
      {kRight + kRight + kRight + kDown + "\r", 0, kMenuWrap},  // F10, View, Wrap long lines
      {kLeft + kLeft + kLeft + kDown + "\r", 0, kMenuWrap},     // round the other way
      {"w", 3, kMenuWrap},                                     // the underlined letter
      {"x", 0, kMenuCloseExit},                                // "Close and E&xit"
      {"\x1bv" "w", 0, kMenuWrap},                             // Alt+V opens View
      {kEnd + "\r", 2, kMenuAnimated},                         // separators are skipped
      {kUp + kUp + " ", 2, kMenuSearchUp},
      {"h" + kDown + kDown + "\r", 3, kMenuHexWords},           // into the Hex mode submenu
      {kDown + kDown + kDown + kDown + kRight + "\r", 3, kMenuHexEnabled},
      {"h" + kEsc + kUp + "\r", 3, kMenuTailing},              // Esc closes the submenu first
      {"h" + kLeft + kLeft + "\r", 3, kMenuFind},              // Left out of it, then to Search
      {"3", 4, kMenuParserFirst + 2},                          // the Parsers menu's digits
      {kEsc, 0, 0},
      {kF10, 2, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.keys, c.menu), c.chosen) << c.keys.size() << " keys in menu " << c.menu;
}

TEST_F(MenuBarTest, GrayedItemsAreNotChosenUnlessExplained) {
  EXPECT_EQ(Run("n\r" + kEsc, 2), 0);  // Find next: no search string yet
  EXPECT_EQ(Run("\r" + kEsc, 1), 0);   // Copy: nothing selected
  EXPECT_EQ(Run("\r", 1, {kMenuCopy}), kMenuCopy);
}

TEST_F(MenuBarTest, ClicksOpenMenusAndChooseItems) {
  GridMenuBar probe(console, Bar(), MenuBarColors{});
  const int view = 3;
  int viewColumn = 0;
  while (probe.MenuAtColumn(viewColumn) != view) ++viewColumn;
  EXPECT_EQ(probe.MenuAtColumn(0), -1);
  EXPECT_EQ(probe.MenuAtColumn(79), -1);

  console.PushMouseClick(viewColumn, 0);  // the View title
  EXPECT_EQ(Run("w"), kMenuWrap);
  console.PushMouseClick(viewColumn + 2, 3);  // row 1 is the frame, row 3 the second item
  EXPECT_EQ(Run("", view), kMenuWrap);
  console.PushMouseClick(viewColumn, 0);  // the open menu's own title closes the bar
  EXPECT_EQ(Run("", view), 0);
  console.PushMouseClick(70, 20);  // and so does a click beside the menu
  EXPECT_EQ(Run(""), 0);
}

TEST_F(MenuBarTest, DrawsTitlesAndChecksAndPutsTheGridBack) {
  console.GotoXY(25, 5);
  console.WriteString("text under the menu");
  GridMenuBar bar(console, Bar(), MenuBarColors{});
  bar.Open(3);
  EXPECT_EQ(Row(0).substr(0, 41), "  File  Edit  Search  View  Parsers  Help");
  EXPECT_NE(Row(3).find("# Wrap long lines"), std::string::npos) << Row(3);  // checked
  EXPECT_NE(Row(6).find("Hex mode"), std::string::npos) << Row(6);
  EXPECT_EQ(console.CellColorsAt(22, 0).attribute, 1u) << "the V of View is underlined";
  bar.Close();
  EXPECT_EQ(Row(0), "");
  EXPECT_EQ(Row(5), std::string(25, ' ') + "text under the menu");
}

TEST_F(MenuBarTest, ASmallGridScrollsAndCutsTheMenu) {
  console::Console low(nullptr, 80, 10);
  const std::string keys = kEnd + "\r";
  low.PushKeys(keys.data(), static_cast<int>(keys.size()));
  GridMenuBar bar(low, Bar(), MenuBarColors{});
  EXPECT_EQ(bar.Run(2), kMenuAnimated);

  // The terminal's smallest grid: menus narrower than their items, titles beyond the edge.
  console::Console narrow(nullptr, 20, 10);
  const std::string more = kLeft + "h" + kDown + "\r";  // from Parsers to View > Hex mode > Bytes
  narrow.PushKeys(more.data(), static_cast<int>(more.size()));
  GridMenuBar small(narrow, Bar(), MenuBarColors{});
  EXPECT_EQ(small.Run(4), kMenuHexBytes);
}

}  // namespace
}  // namespace orvane::viewer
