// The window's menu bar, built from the menu model, and brought up to date before it opens:
// check marks for the view toggles and the search settings, copy and paste available or not,
// the rebuilt Parsers menu, and the search items that make sense while a search runs or while
// none does. The rules are the model's (viewer/menu_model.h); this file only hands them to the
// system's menu.
//
// Threads: the window thread. UpdateMenu reads the Viewer's and the FileView's flags through
// ReadMenuState (the FileView under the Viewer's viewLock, so that the end of a file view
// cannot pull it away) and the settings (their heap has its own lock).
#pragma once
#include <windows.h>

#include "viewer/menu_model.h"

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::viewer::win32 {

// The position of the Parsers menu in the menu bar.
inline constexpr int kParsersMenuPosition = kParsersMenuIndex;

// A new menu bar with the model's menus and items (the Parsers menu holding its placeholder
// until UpdateMenu first fills it). Null when the system cannot create menus.
HMENU CreateMenuBar();

// selecting: the output driver holds a mouse selection; clipboardHasText: CF_TEXT is available.
void UpdateMenu(HMENU bar, viewer::Viewer& viewer, bool selecting, bool clipboardHasText);
// The same for a state already read.
void UpdateMenu(HMENU bar, const MenuState& state);

}  // namespace orvane::viewer::win32
