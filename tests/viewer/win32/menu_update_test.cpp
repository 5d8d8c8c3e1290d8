// The menu as it opens: check marks, grayed search items while a search runs and while none
// does, and the rebuilt Parsers menu, on the real menu of the program's resources.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "viewer/viewer.h"
#include "resources/resource.h"
#include "viewer/engine_config.h"
#include "viewer/input_bindings.h"
#include "viewer/win32/menu_update.h"

namespace orvane::viewer::win32 {
namespace {

class MenuUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINMENU));
    ASSERT_NE(menu, nullptr);
    viewer.view = std::make_unique<viewer::FileView>();
  }
  void TearDown() override {
    if (menu) DestroyMenu(menu);
  }

  bool Checked(int id) const { return (GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) != 0; }
  bool Grayed(int id) const { return (GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) != 0; }
  std::string Caption(HMENU sub, int position) const {
    char text[128] = {};
    GetMenuStringA(sub, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
  }

  HMENU menu = nullptr;
  viewer::Viewer viewer;
};

TEST_F(MenuUpdate, TheResourceHasSixMenusWithTheirItems) {
  EXPECT_EQ(GetMenuItemCount(menu), 6);
  EXPECT_EQ(Caption(menu, kParsersMenuPosition), "&Parsers");
  EXPECT_EQ(Caption(GetSubMenu(menu, kParsersMenuPosition), 0), "(Sentinel)");
  HMENU search = GetSubMenu(menu, 2);
  EXPECT_EQ(Caption(search, 0), "&Find ... \tCtrl+F");
  EXPECT_EQ(Caption(search, 14), "&Animated searches\ta");
  EXPECT_EQ(GetMenuItemID(search, 14), static_cast<UINT>(kMenuAnimated));
}

TEST_F(MenuUpdate, CheckMarksFollowTheViewAndTheSettings) {
  viewer::FileView& view = *viewer.view;
  view.wrap = true;
  view.hex = true;
  view.search.searchType = search::kSearchRegex;
  view.search.direction = -1;
  view.search.caseSensitive = true;
  viewer.helpPage = 2;
  viewer.alwaysOnTop = true;
  viewer.settings.SetInt("HexWordSizeLog2", 2);
  viewer.settings.SetInt("Transparent", 1);
  UpdateMenu(menu, viewer, false, false);

  for (int id : {kMenuWrap, kMenuHexEnabled, kMenuRegex, kMenuSearchUp, kMenuMatchCase, kMenuHelp,
                 kMenuAlwaysOnTop, kMenuHexDWords, kMenuTransparency})
    EXPECT_TRUE(Checked(id)) << id;
  for (int id : {kMenuTailing, kMenuJunkFilter, kMenuFileInfo, kMenuLiteral, kMenuBoolean, kMenuSearchDown,
                 kMenuHexBytes, kMenuHexWords, kMenuHexQWords, kMenuAnimated})
    EXPECT_FALSE(Checked(id)) << id;
  EXPECT_TRUE(Grayed(kMenuCopy));  // no selection
  EXPECT_TRUE(Grayed(kMenuPaste));  // no text on the clipboard

  UpdateMenu(menu, viewer, true, true);
  EXPECT_FALSE(Grayed(kMenuCopy));
  EXPECT_FALSE(Grayed(kMenuPaste));
}

TEST_F(MenuUpdate, SearchItemsForARunningAndAnIdleSearch) {
  const int blockedWhileRunning[] = {kMenuFind, kMenuFindNext, kMenuMatchCase, kMenuResetSearch,
                                     kMenuLiteral, kMenuBoolean, kMenuRegex};
  viewer::FileView& view = *viewer.view;
  view.search.searchStringSet = true;
  view.search.searching = true;
  UpdateMenu(menu, viewer, false, false);
  EXPECT_FALSE(Grayed(kMenuCancelSearch));
  for (int id : blockedWhileRunning) EXPECT_TRUE(Grayed(id)) << id;

  view.search.searching = false;
  UpdateMenu(menu, viewer, false, false);
  EXPECT_TRUE(Grayed(kMenuCancelSearch));
  for (int id : blockedWhileRunning) EXPECT_FALSE(Grayed(id)) << id;

  view.search.searchStringSet = false;  // nothing to find next yet
  UpdateMenu(menu, viewer, false, false);
  EXPECT_TRUE(Grayed(kMenuFindNext));
  EXPECT_FALSE(Grayed(kMenuFind));
}

TEST_F(MenuUpdate, ParsersMenuIsRebuiltWithTheCurrentParserChecked) {
  viewer.view->parserIndex = 1;
  viewer.settings.SetInt("DetectParsers", 0);
  for (int round = 0; round < 2; ++round) UpdateMenu(menu, viewer, false, false);  // rebuilt, not appended
  HMENU parsers = GetSubMenu(menu, kParsersMenuPosition);
  const std::size_t count = ParserCount();
  ASSERT_EQ(GetMenuItemCount(parsers), static_cast<int>(count + 2));
  EXPECT_EQ(Caption(parsers, 0), "Auto detect");
  EXPECT_FALSE(Checked(kMenuAutoDetect));
  EXPECT_EQ(GetMenuState(parsers, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(Caption(parsers, static_cast<int>(i + 2)), ParserName(i) + "\t&" + std::to_string(i + 1));
    EXPECT_EQ(GetMenuItemID(parsers, static_cast<int>(i + 2)), static_cast<UINT>(kMenuParserFirst + i));
    EXPECT_EQ(Checked(kMenuParserFirst + static_cast<int>(i)), i == 1) << i;
  }
  viewer.settings.SetInt("DetectParsers", 1);
  UpdateMenu(menu, viewer, false, false);
  EXPECT_TRUE(Checked(kMenuAutoDetect));
}

TEST_F(MenuUpdate, WithoutAFileViewNothingIsCheckedOrSearchable) {
  viewer.view.reset();
  UpdateMenu(menu, viewer, false, false);
  EXPECT_TRUE(Checked(kMenuLiteral));  // the type a new file view starts with
  EXPECT_TRUE(Grayed(kMenuFindNext));
  EXPECT_TRUE(Grayed(kMenuCancelSearch));
}

}  // namespace
}  // namespace orvane::viewer::win32
