// The portable part of the window's menu and wheel: which commands a menu item or a wheel turn
// posts. Both front ends call these on their own thread; they only post commands (or push key
// bytes), except for the items noted.
#pragma once
#include <cstdint>

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::viewer {

// Menu identifiers.
enum MenuId : int {
  kMenuOpen = 40011,
  kMenuOpenNewWindow = 40009,
  kMenuPreferences = 57607,
  kMenuEdit = 144,
  kMenuReread = 40037,
  kMenuCloseExit = 40003,
  kMenuCopy = 40021,
  kMenuPaste = 40022,
  kMenuFind = 40025,
  kMenuCancelSearch = 40035,
  kMenuFindNext = 40033,
  kMenuResetSearch = 40034,
  kMenuSearchFromCurrent = 156,
  kMenuMatchCase = 40031,
  kMenuLiteral = 40026,
  kMenuBoolean = 40027,
  kMenuRegex = 40028,
  kMenuSearchDown = 40038,
  kMenuSearchUp = 40039,
  kMenuAnimated = 40036,
  kMenuJunkFilter = 125,
  kMenuWrap = 40023,
  kMenuFileInfo = 40018,
  kMenuTailing = 140,
  kMenuHexEnabled = 150,
  kMenuHexBytes = 151,
  kMenuHexWords = 152,
  kMenuHexDWords = 153,
  kMenuHexQWords = 154,
  kMenuAlwaysOnTop = 124,
  kMenuTransparency = 40051,
  kMenuAutoDetect = 49998,
  kMenuParserSeparator = 49999,
  kMenuParserFirst = 50000,  // + parser index 0..8
  kMenuHelp = 40010,
  kMenuAbout = 40001,
  kMenuParsersSentinel = 40047,
};

// The Parsers menu has room for this many parsers (kMenuParserFirst + 0 .. 8).
inline constexpr int kMenuParserItems = 9;

// Posts what the menu item asks for. Returns false for items the front end handles itself
// (Preferences, About) and for unknown identifiers.
bool MenuCommand(viewer::Viewer& viewer, int id);

// Posts the commands of one wheel message: delta is the signed wheel delta (120 per notch),
// linesPerNotch the system's setting (0 or less: 3; above 120, and the "one page per notch"
// setting, which callers pass as any value above 120: one page per notch), pages whether Shift
// (or the right button) is held.
void WheelCommands(viewer::Viewer& viewer, int delta, int linesPerNotch, bool pages);

}  // namespace orvane::viewer
