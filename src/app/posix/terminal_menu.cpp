// The window's menu in the terminal: the menu model drawn in the grid, its items run through the
// viewer's menu bindings as the window's are. Items a terminal has no use for stay in the menu,
// grayed, and answer with a word of explanation on the status line; Preferences and About open
// their pages in the grid; one item of the terminal's own clears the caches, the old work of
// "q", which quits here.
//
// Threads: the viewer thread (the key step calls OpenMenu for F10 and for a click on the top row).
#include <algorithm>

#include "app/posix/about_page.h"
#include "app/posix/prefs_form.h"
#include "app/posix/terminal_host.h"
#include "app/posix/terminal_window.h"
#include "console/console.h"
#include "engine/file_lines_db.h"
#include "viewer/input_bindings.h"
#include "viewer/menu_bar.h"
#include "viewer/menu_model.h"
#include "viewer/screen_cells.h"
#include "viewer/viewer.h"

namespace orvane::app::posix {

using namespace orvane::viewer;

namespace {

// The terminal's own item: File > Clear all caches.
constexpr int kMenuClearCaches = 40200;

struct Unavailable {
  int id;
  const char* status;
};
constexpr Unavailable kUnavailable[] = {
    {kMenuAlwaysOnTop, "Always on top: not available in a terminal"},
    {kMenuTransparency, "Transparency: not available in a terminal"},
    {kMenuCopy, "Copy with the terminal's own selection (hold Shift and drag)"},
    {kMenuPaste, "Paste with the terminal's own paste key"},
};

MenuItem* FindItem(std::vector<MenuItem>& items, int id) {
  for (MenuItem& item : items) {
    if (item.kind == MenuItemKind::kSubmenu) {
      if (MenuItem* found = FindItem(item.items, id)) return found;
    } else if (item.kind == MenuItemKind::kCommand && item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

// The model's menu bar as the terminal shows it.
std::vector<MenuItem> TerminalMenuBar(Viewer& viewer) {
  std::vector<MenuItem> bar = MenuBarNow(ReadMenuState(viewer, false, false));
  for (const Unavailable& u : kUnavailable)
    if (MenuItem* item = FindItem(bar, u.id)) item->enabled = false;
  std::vector<MenuItem>& file = bar[0].items;
  const auto reread = std::find_if(file.begin(), file.end(), [](const MenuItem& i) { return i.id == kMenuReread; });
  MenuItem clear;
  clear.id = kMenuClearCaches;
  clear.caption = "Clear all &caches";
  file.insert(reread == file.end() ? file.end() : reread + 1, clear);
  return bar;
}

}  // namespace

void TerminalWindow::OpenMenu(int column) {
  console::Console* console = host_.GridConsole();
  if (!console) return;
  MenuBarColors colors;
  colors.normal = InfoColors(viewer_);
  colors.selected = {colors.normal.background, colors.normal.foreground, 0};
  std::vector<int> explained;
  for (const Unavailable& u : kUnavailable) explained.push_back(u.id);
  GridMenuBar menu(*console, TerminalMenuBar(viewer_), colors, explained);
  int first = 0;
  if (column >= 0 && (first = menu.MenuAtColumn(column)) < 0) return;
  const int id = menu.Run(first);
  viewer_.queue.Post(CmdRedrawText);
  viewer_.queue.Post(CmdRedrawInfo);
  RunMenuItem(id);
}

void TerminalWindow::RunMenuItem(int id) {
  if (id == 0) return;
  for (const Unavailable& u : kUnavailable) {
    if (u.id == id) {
      Status(u.status);
      return;
    }
  }
  switch (id) {
    case kMenuClearCaches:
      if (viewer_.view && viewer_.view->textSource) viewer_.view->textSource->DropAllChunks();
      viewer_.queue.Post(CmdRedrawText);
      return;
    case kMenuPreferences:
      ShowPreferences();
      return;
    case kMenuAbout:
      ShowAbout();
      return;
    default:
      MenuCommand(viewer_, id);
      return;
  }
}

void TerminalWindow::ShowPreferences() {
  console::Console* console = host_.GridConsole();
  if (!console) return;
  FormColors colors;
  colors.text = TextColors(viewer_);
  colors.bar = InfoColors(viewer_);
  RunPreferencesForm(viewer_, *console, colors);
  viewer_.queue.Post(CmdRedrawText);
  viewer_.queue.Post(CmdRedrawInfo);
}

void TerminalWindow::ShowAbout() {
  console::Console* console = host_.GridConsole();
  if (!console) return;
  RunAboutPage(*console, AboutText(), TextColors(viewer_), InfoColors(viewer_));
  viewer_.queue.Post(CmdRedrawText);
  viewer_.queue.Post(CmdRedrawInfo);
}

}  // namespace orvane::app::posix
