// The window's menu: built from the menu model, and brought up to date as it opens, for the
// same table of viewer states as the model's own test.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "viewer/engine_config.h"
#include "viewer/input_bindings.h"
#include "viewer/menu_state_cases.h"
#include "viewer/viewer.h"
#include "viewer/win32/menu_update.h"

namespace orvane::viewer::win32 {
namespace {

// Each test gets a fresh menu bar from CreateMenuBar, destroyed in TearDown. Item states are read
// by command ID and captions by position.
class MenuUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    menu = CreateMenuBar();
    ASSERT_NE(menu, nullptr);
  }
  void TearDown() override {
    if (menu) DestroyMenu(menu);
  }

  // MF_BYCOMMAND finds the ID in any submenu of the bar, so tests need not know where an item
  // sits.
  UINT State(int id) const { return GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND); }
  bool Checked(int id) const { return (State(id) & MF_CHECKED) != 0; }
  bool Grayed(int id) const { return (State(id) & MF_GRAYED) != 0; }
  // Captions come back with the ampersand mnemonic and the tab-separated shortcut, as the expected
  // strings show.
  std::string Caption(HMENU sub, int position) const {
    char text[128] = {};
    GetMenuStringA(sub, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
  }

  HMENU menu = nullptr;
};

TEST_F(MenuUpdate, TheBarHoldsTheModelsMenus) {
  // The bar must hold exactly six menus, each matching the model's caption and item count at the
  // same index.
  ASSERT_EQ(GetMenuItemCount(menu), 6);
  const std::vector<MenuItem>& model = MenuBarItems();
  for (int m = 0; m < 6; ++m) {
    EXPECT_EQ(Caption(menu, m), model[static_cast<std::size_t>(m)].caption);
    HMENU sub = GetSubMenu(menu, m);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(GetMenuItemCount(sub), static_cast<int>(model[static_cast<std::size_t>(m)].items.size()));
  }
  HMENU search = GetSubMenu(menu, 2);
  EXPECT_EQ(Caption(search, 0), "&Find ... \tCtrl+F");
  EXPECT_EQ(GetMenuItemID(search, 14), static_cast<UINT>(kMenuAnimated));
  // The fifth item (index 4) of the fourth menu is itself a submenu.
  HMENU hexMode = GetSubMenu(GetSubMenu(menu, 3), 4);
  ASSERT_NE(hexMode, nullptr);
  EXPECT_EQ(Caption(hexMode, 0), "Enabled\th");
  // Before any UpdateMenu, the parsers menu holds only the "(Sentinel)" placeholder from the
  // build.
  EXPECT_EQ(Caption(GetSubMenu(menu, kParsersMenuPosition), 0), "(Sentinel)");
}

TEST_F(MenuUpdate, StatesFollowTheViewer) {
  for (const MenuStateCase& c : MenuStateCases()) {
    SCOPED_TRACE(c.name);
    // Each case uses a new Viewer but the same menu, so UpdateMenu must overwrite every state an
    // earlier case left behind.
    viewer::Viewer viewer;
    ApplyMenuStateCase(viewer, c);
    UpdateMenu(menu, viewer, c.selecting, c.clipboardHasText);
    for (int id : c.checked) EXPECT_TRUE(Checked(id)) << id;
    for (int id : c.unchecked) EXPECT_FALSE(Checked(id)) << id;
    for (int id : c.grayed) EXPECT_TRUE(Grayed(id)) << id;
    for (int id : c.enabled) EXPECT_FALSE(Grayed(id)) << id;
  }
}

TEST_F(MenuUpdate, ParsersMenuIsRebuiltNotAppended) {
  viewer::Viewer viewer;
  viewer.view = std::make_unique<viewer::FileView>();
  // Updating twice checks that the second pass replaces the parser items: count + 2 means "Auto
  // detect", a separator, and one item per parser.
  for (int round = 0; round < 2; ++round) UpdateMenu(menu, viewer, false, false);
  HMENU parsers = GetSubMenu(menu, kParsersMenuPosition);
  const std::size_t count = ParserCount();
  ASSERT_EQ(GetMenuItemCount(parsers), static_cast<int>(count + 2));
  EXPECT_EQ(Caption(parsers, 0), "Auto detect");
  EXPECT_EQ(GetMenuState(parsers, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  for (std::size_t i = 0; i < count; ++i) {
    // Parser i is shown as its name, a tab and a mnemonic counted from 1, with command ID
    // kMenuParserFirst + i. For example, parser 0 ends in "\t&1".
    EXPECT_EQ(Caption(parsers, static_cast<int>(i + 2)), ParserName(i) + "\t&" + std::to_string(i + 1));
    EXPECT_EQ(GetMenuItemID(parsers, static_cast<int>(i + 2)), static_cast<UINT>(kMenuParserFirst + i));
  }
}

}  // namespace
}  // namespace orvane::viewer::win32
