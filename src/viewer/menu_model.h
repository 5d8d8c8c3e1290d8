// The window's menu as data: its six menus and their items with captions (an ampersand before
// the letter that chooses an item, a tab before the accelerator's text), and the rules that
// give each item its check mark and its enabled state from the state of the viewer. This is
// the one description of the menu: the Windows program builds its menu bar from it and brings
// it up to date from it when the menu opens; the terminal program draws it in the grid.
//
// Threads: ReadMenuState reads the Viewer's atomics and, under viewLock, the FileView, so any
// thread may call it; everything else works on values.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/input_bindings.h"

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::viewer {

enum class MenuItemKind : std::uint8_t { kCommand, kSeparator, kSubmenu };

struct MenuItem {
  MenuItemKind kind = MenuItemKind::kCommand;
  int id = 0;               // command items (MenuId); 0 for submenus
  std::string caption;      // "&Wrap long lines\tw"; a submenu's title "&View"
  bool checked = false;
  bool enabled = true;
  std::vector<MenuItem> items;  // a submenu's items
};

// The position of the Parsers menu in the menu bar.
inline constexpr int kParsersMenuIndex = 4;

// The menu bar: one submenu per menu, File, Edit, Search, View, Parsers, Help. The Parsers menu
// holds its placeholder "(Sentinel)" until it is filled from the parser table (MenuBarNow).
const std::vector<MenuItem>& MenuBarItems();

// What the items' check marks and enabled states are made of.
struct MenuState {
  bool viewPresent = false;  // a file view runs (its parser can be checked)
  int helpPage = 0;
  bool fileInfoShown = false;
  bool wrap = false;
  bool tailing = false;
  bool junkFilter = false;
  bool alwaysOnTop = false;
  bool transparent = false;    // "Transparent" is 1
  bool hex = false;
  int hexWordSizeLog2 = 0;     // "HexWordSizeLog2"
  bool caseSensitive = false;
  int searchType = 0;          // literal, Boolean, regex
  bool animated = false;       // "AnimatedSearch" is not 0
  int direction = 1;           // +1 down, -1 up
  bool searching = false;
  bool searchStringSet = false;
  bool detectParsers = true;   // "DetectParsers" is not 0
  std::uint32_t parserIndex = 0;
  bool selecting = false;      // the window holds a mouse selection (Copy)
  bool clipboardHasText = false;  // (Paste)
};

// Reads the state of the viewer and its file view (under viewLock); selecting and
// clipboardHasText come from the window.
MenuState ReadMenuState(Viewer& viewer, bool selecting, bool clipboardHasText);

// Check mark and enabled state of a command item; items without a rule are unchecked and
// enabled.
bool MenuItemChecked(const MenuState& state, int id);
bool MenuItemEnabled(const MenuState& state, int id);

// The Parsers menu: "Auto detect", a separator, then "NAME\t&N" for every parser of the parser
// table in its order, the current one checked.
std::vector<MenuItem> ParsersMenuItems(const MenuState& state);

// The whole menu bar as it opens: the states applied and the Parsers menu filled.
std::vector<MenuItem> MenuBarNow(const MenuState& state);

// Parts of a caption: the text before the tab without its ampersand ("Wrap long lines"), the
// accelerator's text after the tab ("w"), and the letter after the ampersand in lower case (0
// when there is none). An ampersand may mark a letter of the accelerator's text ("Text\t&1").
std::string MenuLabel(const std::string& caption);
std::string MenuAccelerator(const std::string& caption);
char MenuMnemonic(const std::string& caption);

}  // namespace orvane::viewer
