// The window's menu drawn in the console grid, for a front end that has no menu bar of its own:
// the menu titles on the top row, the open menu dropped down below its title (a submenu beside
// its item), check marks, grayed items, the letter after the ampersand underlined and the
// accelerator's text on the right. It is worked as a desktop menu is: Left and Right move
// between menus (and into and out of a submenu), Up, Down, Home and End between items, Enter or
// Space chooses, the underlined letter chooses its item (Alt with a title's letter opens that
// menu), Esc closes a submenu and then the bar, F10 closes the bar; a click on a title opens its
// menu, a click on an item chooses it, a click elsewhere closes the bar.
//
// Threads: the viewer thread, which owns the grid. Run reads keys from the console's input
// queue and blocks until an item is chosen or the bar is closed; it puts back the cells it
// covered, and the caller redraws what may have changed meanwhile.
#pragma once
#include <vector>

#include "engine/cell_colors.h"
#include "viewer/menu_model.h"

namespace orvane::console {
class Console;
}

namespace orvane::viewer {

struct MenuBarColors {
  engine::CellColors normal{0x000000, 0xFFFFFF, 0};
  engine::CellColors selected{0xFFFFFF, 0x000000, 0};
  engine::ColorRef grayed = 0x808080;  // the text colour of items that cannot be chosen
};

class GridMenuBar {
 public:
  // bar: the menus with their states (MenuBarNow). explained: grayed items that may still be
  // chosen, because the front end answers them with a word of explanation.
  GridMenuBar(console::Console& console, std::vector<MenuItem> bar, MenuBarColors colors,
              std::vector<int> explained = {});

  // Opens menu `menu` (clamped to the bar) and runs until an item is chosen, returning its id,
  // or until the bar is closed, returning 0.
  int Run(int menu);
  // The parts of Run: remember the grid and draw the bar with menu `menu` open; put the grid
  // back.
  void Open(int menu);
  void Close();

  // The menu whose title covers column x of the top row, or -1.
  int MenuAtColumn(int x) const;

 private:
  struct Box {  // where a list of items is drawn: frame corners and the first item shown
    int left = 0, top = 0, width = 0, height = 0;
    int first = 0;  // index of the first item shown (the list scrolls when the grid is low)
    int shown = 0;  // how many items are shown
  };
  using Items = std::vector<MenuItem>;

  const Items& MenuItems() const { return bar_[static_cast<std::size_t>(menu_)].items; }
  const Items& ListItems() const;  // the submenu's items while it is open, else the menu's
  int& ListSelection() { return subOpen_ ? subSelected_ : selected_; }
  bool Choosable(const MenuItem& item) const;
  int Step(const Items& items, int from, int delta) const;  // the next item that is no separator
  void OpenMenu(int menu);
  void OpenSubmenu();
  Box Layout(const Items& items, int left, int top) const;
  void Draw();
  void DrawBox(const Items& items, const Box& box, int selected);
  void Restore();
  // Returns the chosen id, 0 to go on, -1 to close the bar.
  int Activate();
  int Letter(char letter);
  int Click(int x, int y);

  console::Console& console_;
  Items bar_;
  MenuBarColors colors_;
  std::vector<int> explained_;
  std::vector<int> titleColumns_;  // first column of each title on the top row
  std::vector<std::uint16_t> savedChars_;  // the grid as it was, to put back
  std::vector<engine::CellColors> savedColors_;
  bool cursorWasVisible_ = false;
  int columns_ = 0, rows_ = 0;
  int menu_ = 0;
  int selected_ = 0;
  bool subOpen_ = false;
  int subSelected_ = 0;
  Box menuBox_, subBox_;
};

}  // namespace orvane::viewer
