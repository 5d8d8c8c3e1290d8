// The menu model: the window's menus and items, their states for a table of viewer states, the
// Parsers menu from the parser table, and the parts of a caption.
#include "viewer/menu_model.h"

#include <gtest/gtest.h>

#include "viewer/engine_config.h"
#include "viewer/menu_state_cases.h"

namespace orvane::viewer {
namespace {

// Searches depth first through submenus and returns the first command item with the given id, or
// null. Separators and submenu entries never match, and the pointer points into items, so it is
// valid only while that vector lives.
const MenuItem* FindItem(const std::vector<MenuItem>& items, int id) {
  for (const MenuItem& item : items) {
    if (item.kind == MenuItemKind::kSubmenu) {
      if (const MenuItem* found = FindItem(item.items, id)) return found;
    } else if (item.kind == MenuItemKind::kCommand && item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

TEST(MenuModel, TheBarHasSixMenusWithTheirItems) {
  const std::vector<MenuItem>& bar = MenuBarItems();
  std::vector<std::string> titles;
  for (const MenuItem& menu : bar) titles.push_back(menu.caption);
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Search", "&View", "&Parsers", "&Help"}));
  // Search is the third menu, with 15 entries, a separator at index 6 and the animated toggle
  // last. Hex mode is the fifth View entry and is a submenu whose last item selects qwords.
  const MenuItem& search = bar[2];
  ASSERT_EQ(search.items.size(), 15u);
  EXPECT_EQ(search.items[0].caption, "&Find ... \tCtrl+F");
  EXPECT_EQ(search.items[6].kind, MenuItemKind::kSeparator);
  EXPECT_EQ(search.items[14].id, kMenuAnimated);
  const MenuItem& hexMode = bar[3].items[4];
  ASSERT_EQ(hexMode.kind, MenuItemKind::kSubmenu);
  EXPECT_EQ(hexMode.caption, "&Hex mode");
  EXPECT_EQ(hexMode.items[5].id, kMenuHexQWords);
  // In the static bar, the Parsers menu holds only a sentinel item; ParsersMenuItems builds the
  // real list.
  EXPECT_EQ(bar[kParsersMenuIndex].items[0].caption, "(Sentinel)");
  EXPECT_EQ(bar[5].items[1].id, kMenuAbout);
}

TEST(MenuModel, StatesFollowTheViewer) {
  // Each case sets up a fresh Viewer, reads its menu state and builds the bar. An id missing from
  // the bar fails and is then checked as a default MenuItem.
  for (const MenuStateCase& c : MenuStateCases()) {
    SCOPED_TRACE(c.name);
    Viewer viewer;
    ApplyMenuStateCase(viewer, c);
    const std::vector<MenuItem> bar = MenuBarNow(ReadMenuState(viewer, c.selecting, c.clipboardHasText));
    auto item = [&](int id) {
      const MenuItem* found = FindItem(bar, id);
      EXPECT_NE(found, nullptr) << id;
      return found ? *found : MenuItem{};
    };
    for (int id : c.checked) EXPECT_TRUE(item(id).checked) << id;
    for (int id : c.unchecked) EXPECT_FALSE(item(id).checked) << id;
    for (int id : c.grayed) EXPECT_FALSE(item(id).enabled) << id;
    for (int id : c.enabled) EXPECT_TRUE(item(id).enabled) << id;
  }
}

TEST(MenuModel, ParsersMenuListsTheParserTable) {
  MenuState state;
  state.viewPresent = true;
  state.parserIndex = 1;
  state.detectParsers = false;
  const std::vector<MenuItem> items = ParsersMenuItems(state);
  // The list is Auto detect and a separator, then one item per parser: its name, a tab and its
  // 1-based digit as the mnemonic, with ids counting up from kMenuParserFirst.
  ASSERT_EQ(items.size(), ParserCount() + 2);
  EXPECT_EQ(items[0].caption, "Auto detect");
  EXPECT_FALSE(items[0].checked);
  EXPECT_EQ(items[1].kind, MenuItemKind::kSeparator);
  for (std::size_t i = 0; i < ParserCount(); ++i) {
    EXPECT_EQ(items[i + 2].caption, ParserName(i) + "\t&" + std::to_string(i + 1));
    EXPECT_EQ(items[i + 2].id, kMenuParserFirst + static_cast<int>(i));
  }
}

TEST(MenuModel, CaptionParts) {
  struct Case {
    const char* caption;
    const char* label;
    const char* accelerator;
    char mnemonic;
  } cases[] = {
      {"&Wrap long lines\tw", "Wrap long lines", "w", 'w'},
      {"Close and E&xit\tCtrl+W", "Close and Exit", "Ctrl+W", 'x'},
      {"&Find ... \tCtrl+F", "Find ...", "Ctrl+F", 'f'},
      {"Bytes", "Bytes", "", 0},
      {"Text\t&1", "Text", "1", '1'},
  };
  // The ampersand marks the mnemonic and is dropped from the label. The tab splits off the
  // accelerator, and spaces before it are trimmed. Mnemonics come out lower case, and a caption
  // without one gives 0.
  for (const Case& c : cases) {
    EXPECT_EQ(MenuLabel(c.caption), c.label);
    EXPECT_EQ(MenuAccelerator(c.caption), c.accelerator);
    EXPECT_EQ(MenuMnemonic(c.caption), c.mnemonic) << c.caption;
  }
}

}  // namespace
}  // namespace orvane::viewer
