/*
 * Builds the menu bar once as a tree of MenuItem values and derives from it the copy a front end
 * shows for the viewer's current state. ReadMenuState gathers settings, viewer fields and, under
 * viewLock, the file view's fields into a MenuState. MenuBarNow copies the static bar, sets each
 * command's check mark and enabled state by walking into every submenu, and replaces the Parsers
 * menu's placeholder with one item per parser. The caption helpers split a caption at its tab and
 * its ampersand for drawing and for choosing an item by letter.
 */
#include "viewer/menu_model.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "viewer/engine_config.h"
#include "viewer/viewer.h"

namespace orvane::viewer {

namespace {

// A plain command: kind kCommand, enabled and unchecked until ApplyStates or a caller sets them.
MenuItem Command(int id, const char* caption) {
  MenuItem item;
  item.id = id;
  item.caption = caption;
  return item;
}

// A separator keeps id 0 and an empty caption; ParsersMenuItems gives its own separator an id
// afterwards.
MenuItem Separator() {
  MenuItem item;
  item.kind = MenuItemKind::kSeparator;
  return item;
}

MenuItem Submenu(const char* title, std::vector<MenuItem> items) {
  MenuItem item;
  item.kind = MenuItemKind::kSubmenu;
  item.caption = title;
  item.items = std::move(items);
  return item;
}

std::vector<MenuItem> BuildMenuBar() {
  return {
      Submenu("&File", {Command(kMenuOpen, "&Open ...\tCtrl+O"),
                        Command(kMenuOpenNewWindow, "Open in &New Window ...\tCtrl+N"),
                        Command(kMenuPreferences, "&Preferences ..."), Command(kMenuEdit, "&Edit ...\tCtrl+E"),
                        Command(kMenuReread, "&Reread file\tCtrl+Z"),
                        Command(kMenuCloseExit, "Close and E&xit\tCtrl+W")}),
      Submenu("&Edit", {Command(kMenuCopy, "&Copy\tCtrl+C"), Command(kMenuPaste, "&Paste")}),
      Submenu("&Search",
              {Command(kMenuFind, "&Find ... \tCtrl+F"), Command(kMenuCancelSearch, "&Cancel search\tEsc"),
               Command(kMenuFindNext, "Find &next\tF3"), Command(kMenuResetSearch, "&Reset search to line 1\tr"),
               Command(kMenuSearchFromCurrent, "&Set search to the current line\tt"),
               Command(kMenuMatchCase, "&Match case\tc"), Separator(),
               Command(kMenuLiteral, "&Literal search\tl"), Command(kMenuBoolean, "&Boolean search\tb"),
               Command(kMenuRegex, "&Regex search\tx"), Separator(), Command(kMenuSearchDown, "Search &down"),
               Command(kMenuSearchUp, "Search &up"), Separator(),
               Command(kMenuAnimated, "&Animated searches\ta")}),
      Submenu("&View", {Command(kMenuJunkFilter, "ASCII &junk filter\t*"), Command(kMenuWrap, "&Wrap long lines\tw"),
                        Command(kMenuFileInfo, "&File information\tTab"), Command(kMenuTailing, "&Tailing\tCtrl+T"),
                        Submenu("&Hex mode", {Command(kMenuHexEnabled, "Enabled\th"), Separator(),
                                              Command(kMenuHexBytes, "Bytes"), Command(kMenuHexWords, "Words"),
                                              Command(kMenuHexDWords, "DWords"), Command(kMenuHexQWords, "QWords")}),
                        Separator(), Command(kMenuAlwaysOnTop, "&Always on top\tCtrl+A"),
                        Command(kMenuTransparency, "Transparenc&y\tCtrl+Y")}),
      Submenu("&Parsers", {Command(kMenuParsersSentinel, "(Sentinel)")}),
      Submenu("&Help", {Command(kMenuHelp, "Display &Help\tF1"), Command(kMenuAbout, "&About ...")}),
  };
}

// Recurses into submenus; separators, and a submenu item's own checked and enabled fields, are
// left as they were built.
void ApplyStates(std::vector<MenuItem>& items, const MenuState& state) {
  for (MenuItem& item : items) {
    if (item.kind == MenuItemKind::kSubmenu) {
      ApplyStates(item.items, state);
    } else if (item.kind == MenuItemKind::kCommand) {
      item.checked = MenuItemChecked(state, item.id);
      item.enabled = MenuItemEnabled(state, item.id);
    }
  }
}

}  // namespace

// A function-local static, so it is built on the first call only, and that construction is
// thread-safe; MenuBarNow copies it, so the shared tree is never changed.
const std::vector<MenuItem>& MenuBarItems() {
  static const std::vector<MenuItem> bar = BuildMenuBar();
  return bar;
}

// Settings and viewer fields are read before the lock; viewLock is held only while the file view
// is read. Without a view, viewPresent stays false and the view fields keep their defaults, so
// direction 1 still checks Search down.
MenuState ReadMenuState(Viewer& viewer, bool selecting, bool clipboardHasText) {
  MenuState state;
  const settings::SettingsHeap& settings = viewer.settings;
  state.helpPage = viewer.helpPage.load();
  state.fileInfoShown = viewer.fileInfoShown;
  state.junkFilter = viewer.junkFilter;
  state.alwaysOnTop = viewer.alwaysOnTop;
  state.transparent = settings.GetInt("Transparent") == 1;
  state.hexWordSizeLog2 = settings.GetInt("HexWordSizeLog2");
  state.animated = settings.GetInt("AnimatedSearch") != 0;
  state.detectParsers = settings.GetInt("DetectParsers") != 0;
  state.selecting = selecting;
  state.clipboardHasText = clipboardHasText;
  std::lock_guard<std::mutex> hold(viewer.viewLock);
  const FileView* view = viewer.view.get();
  if (!view) return state;
  state.viewPresent = true;
  state.wrap = view->wrap;
  state.tailing = view->tailing;
  state.hex = view->hex;
  state.searching = view->search.searching;
  state.searchStringSet = view->search.searchStringSet;
  state.caseSensitive = view->search.caseSensitive;
  state.searchType = view->search.searchType;
  state.direction = view->search.direction;
  state.parserIndex = view->parserIndex;
  return state;
}

bool MenuItemChecked(const MenuState& s, int id) {
  switch (id) {
    case kMenuHelp: return s.helpPage != 0;
    case kMenuFileInfo: return s.fileInfoShown;
    case kMenuWrap: return s.wrap;
    case kMenuTailing: return s.tailing;
    case kMenuJunkFilter: return s.junkFilter;
    case kMenuAlwaysOnTop: return s.alwaysOnTop;
    case kMenuTransparency: return s.transparent;
    case kMenuHexEnabled: return s.hex;
    case kMenuHexBytes: case kMenuHexWords: case kMenuHexDWords: case kMenuHexQWords:
      // The item at offset hexWordSizeLog2 from kMenuHexBytes is checked: with 2, the item whose
      // id is kMenuHexBytes + 2.
      return s.hexWordSizeLog2 == id - kMenuHexBytes;
    case kMenuMatchCase: return s.caseSensitive;
    case kMenuLiteral: return s.searchType == 0;
    case kMenuBoolean: return s.searchType == 1;
    case kMenuRegex: return s.searchType == 2;
    case kMenuAnimated: return s.animated;
    case kMenuSearchDown: return s.direction == 1;
    case kMenuSearchUp: return s.direction == -1;
    case kMenuAutoDetect: return s.detectParsers;
    default:
      // Parser items are checked only while a view runs; otherwise a parserIndex of 0 would check
      // the first parser.
      if (id >= kMenuParserFirst && id < kMenuParserFirst + kMenuParserItems)
        return s.viewPresent && s.parserIndex == static_cast<std::uint32_t>(id - kMenuParserFirst);
      return false;
  }
}

bool MenuItemEnabled(const MenuState& s, int id) {
  switch (id) {
    case kMenuCopy: return s.selecting;
    case kMenuPaste: return s.clipboardHasText;
    // A running search can only be cancelled; the others wait for it.
    case kMenuCancelSearch: return s.searching;
    // Find next needs both an idle search and a search string already set.
    case kMenuFindNext: return !s.searching && s.searchStringSet;
    case kMenuFind: case kMenuMatchCase: case kMenuResetSearch:
    case kMenuLiteral: case kMenuBoolean: case kMenuRegex:
      return !s.searching;
    default: return true;
  }
}

std::vector<MenuItem> ParsersMenuItems(const MenuState& state) {
  std::vector<MenuItem> items;
  MenuItem detect = Command(kMenuAutoDetect, "Auto detect");
  detect.checked = MenuItemChecked(state, kMenuAutoDetect);
  items.push_back(detect);
  MenuItem separator = Separator();
  separator.id = kMenuParserSeparator;
  items.push_back(separator);
  // The count is capped at kMenuParserItems, so every parser id stays inside the range
  // MenuItemChecked tests.
  const std::size_t count = std::min<std::size_t>(ParserCount(), kMenuParserItems);
  for (std::size_t i = 0; i < count; ++i) {
    MenuItem item;
    item.id = kMenuParserFirst + static_cast<int>(i);
    // The number after the tab carries the ampersand: the first parser gets "\t&1", so
    // MenuMnemonic returns '1' for it.
    item.caption = ParserName(i) + "\t&" + std::to_string(i + 1);
    item.checked = MenuItemChecked(state, item.id);
    items.push_back(item);
  }
  return items;
}

// Relies on the Parsers menu sitting at kParsersMenuIndex; ApplyStates runs first, so the Parsers
// items it visits are then replaced by ParsersMenuItems, which sets their check marks itself.
std::vector<MenuItem> MenuBarNow(const MenuState& state) {
  std::vector<MenuItem> bar = MenuBarItems();
  ApplyStates(bar, state);
  bar[kParsersMenuIndex].items = ParsersMenuItems(state);
  return bar;
}

std::string MenuLabel(const std::string& caption) {
  // With no tab, find returns npos and substr keeps the whole caption. Only the first ampersand is
  // removed, and trailing spaces are trimmed: "&Find ... \tCtrl+F" becomes "Find ...".
  std::string label = caption.substr(0, caption.find('\t'));
  const std::size_t amp = label.find('&');
  if (amp != std::string::npos) label.erase(amp, 1);
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label;
}

std::string MenuAccelerator(const std::string& caption) {
  const std::size_t tab = caption.find('\t');
  // No tab means no accelerator, so the right-hand text is empty.
  if (tab == std::string::npos) return {};
  std::string text = caption.substr(tab + 1);
  const std::size_t amp = text.find('&');
  if (amp != std::string::npos) text.erase(amp, 1);
  return text;
}

char MenuMnemonic(const std::string& caption) {
  const std::size_t amp = caption.find('&');
  // An ampersand as the last character marks nothing and gives 0. The letter is lowered through
  // unsigned char so bytes above 127 are valid for tolower: "Close and E&xit" gives 'x'.
  if (amp == std::string::npos || amp + 1 >= caption.size()) return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[amp + 1])));
}

}  // namespace orvane::viewer
