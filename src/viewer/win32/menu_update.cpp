/*
 * Turns the menu model's item lists into a system menu bar. Before the menu opens, it walks the
 * same lists to set check marks and enabled states by command id, then empties and refills the
 * Parsers submenu. CreateMenuBar builds the bar once. UpdateMenu runs on every opening, with a
 * MenuState read from the Viewer or one the caller already holds.
 */
#include "viewer/win32/menu_update.h"

#include <vector>

#include "viewer/viewer.h"

namespace orvane::viewer::win32 {

namespace {

// Appends the items to a menu; false when the system refused one.
bool AppendItems(HMENU menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    switch (item.kind) {
      case MenuItemKind::kSeparator:
        if (!AppendMenuA(menu, MF_SEPARATOR, static_cast<UINT_PTR>(item.id), nullptr)) return false;
        break;
      case MenuItemKind::kSubmenu: {
        HMENU sub = CreatePopupMenu();
        if (!sub) return false;
        // The submenu is filled before it is attached. If either step fails, it is not yet owned
        // by the parent, so it is destroyed here; once appended, it goes away with its parent.
        if (!AppendItems(sub, item.items) ||
            !AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), item.caption.c_str())) {
          DestroyMenu(sub);
          return false;
        }
        break;
      }
      case MenuItemKind::kCommand: {
        const UINT flags = MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED) |
                           (item.enabled ? MF_ENABLED : (MF_DISABLED | MF_GRAYED));
        if (!AppendMenuA(menu, flags, static_cast<UINT_PTR>(item.id), item.caption.c_str())) return false;
        break;
      }
    }
  }
  return true;
}

// Sets the check marks and enabled states of the command items (submenus included).
void ApplyStates(HMENU bar, const std::vector<MenuItem>& items, const MenuState& state) {
  for (const MenuItem& item : items) {
    if (item.kind == MenuItemKind::kSubmenu) {
      ApplyStates(bar, item.items, state);
      continue;
    }
    // Separators and the parsers sentinel get no state here; the Parsers menu is rebuilt
    // separately.
    if (item.kind != MenuItemKind::kCommand || item.id == kMenuParsersSentinel) continue;
    const UINT id = static_cast<UINT>(item.id);
    // MF_BYCOMMAND finds an id anywhere in the bar, submenus included, so nested items are set
    // through the bar itself.
    CheckMenuItem(bar, id, MF_BYCOMMAND | (MenuItemChecked(state, item.id) ? MF_CHECKED : MF_UNCHECKED));
    EnableMenuItem(bar, id,
                   MF_BYCOMMAND | (MenuItemEnabled(state, item.id) ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  }
}

void RebuildParsersMenu(HMENU bar, const MenuState& state) {
  // No submenu at that position means there is nothing to rebuild.
  HMENU parsers = GetSubMenu(bar, kParsersMenuPosition);
  if (!parsers) return;
  while (GetMenuItemCount(parsers) > 0) DeleteMenu(parsers, 0, MF_BYPOSITION);
  AppendItems(parsers, ParsersMenuItems(state));
}

}  // namespace

HMENU CreateMenuBar() {
  HMENU bar = CreateMenu();
  // A partly built bar is destroyed below, so the caller gets either a full bar or null.
  if (!bar) return nullptr;
  if (!AppendItems(bar, MenuBarItems())) {
    DestroyMenu(bar);
    return nullptr;
  }
  return bar;
}

void UpdateMenu(HMENU bar, const MenuState& state) {
  if (!bar) return;
  // States are applied before the Parsers menu is rebuilt from the same state.
  ApplyStates(bar, MenuBarItems(), state);
  RebuildParsersMenu(bar, state);
}

void UpdateMenu(HMENU bar, viewer::Viewer& viewer, bool selecting, bool clipboardHasText) {
  UpdateMenu(bar, ReadMenuState(viewer, selecting, clipboardHasText));
}

}  // namespace orvane::viewer::win32
