/*
 * Draws a pull-down menu bar straight into the console's character grid and runs it as a modal key
 * loop. Run calls Open, which saves a snapshot of every cell and the cursor's visibility. It then
 * reads keys and mouse clicks, moves the selection through the open menu or its one open submenu,
 * and redraws after each key; Close writes the snapshot back. Each Draw first restores the
 * snapshot, then paints the title row, the menu box below its title and any submenu box beside its
 * item, so boxes that closed or moved leave no trace. Run returns the chosen item's id, or 0 when
 * the menu is left without a choice.
 */
#include "viewer/menu_bar.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "console/console.h"
#include "console/key_codes.h"

namespace orvane::viewer {

namespace {

namespace keys = console::keys;

constexpr char16_t kHorizontal = u'\u2500', kVertical = u'\u2502';
constexpr char16_t kTopLeft = u'\u250C', kTopRight = u'\u2510';
constexpr char16_t kBottomLeft = u'\u2514', kBottomRight = u'\u2518';
constexpr char16_t kTeeLeft = u'\u251C', kTeeRight = u'\u2524';
constexpr char16_t kCheck = u'\u221A';
constexpr char16_t kSubmenuArrow = u'\u25BA';

// The parts of a caption as drawn: the label and the accelerator's text, and which of their
// characters the ampersand marks (-1: none).
struct Caption {
  std::string label;
  std::string accelerator;
  int labelMark = -1;
  int acceleratorMark = -1;
};

// Splits at the first tab into label and accelerator. The first '&' of each is dropped and its
// index recorded, unless it is the last character, and trailing blanks are trimmed from the label.
// Example: "&Open...\tCtrl+O" gives label "Open..." marked at 0 and accelerator "Ctrl+O" with no
// mark.
Caption SplitCaption(const std::string& caption) {
  Caption out;
  const std::size_t tab = caption.find('\t');
  std::string label = caption.substr(0, tab);
  std::string accelerator = tab == std::string::npos ? std::string() : caption.substr(tab + 1);
  const std::size_t amp = label.find('&');
  if (amp != std::string::npos && amp + 1 < label.size()) {
    label.erase(amp, 1);
    out.labelMark = static_cast<int>(amp);
  }
  const std::size_t amp2 = accelerator.find('&');
  if (amp2 != std::string::npos && amp2 + 1 < accelerator.size()) {
    accelerator.erase(amp2, 1);
    out.acceleratorMark = static_cast<int>(amp2);
  }
  while (!label.empty() && label.back() == ' ') label.pop_back();
  out.label = label;
  out.accelerator = accelerator;
  return out;
}

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

GridMenuBar::GridMenuBar(console::Console& console, std::vector<MenuItem> bar, MenuBarColors colors,
                         std::vector<int> explained)
    : console_(console), bar_(std::move(bar)), colors_(colors), explained_(std::move(explained)) {
  // Titles start at column 1 and each takes its label plus a blank on each side, as Draw writes "
  // label "; "File" then "Edit" start at columns 1 and 7.
  int x = 1;
  for (const MenuItem& menu : bar_) {
    titleColumns_.push_back(x);
    x += static_cast<int>(SplitCaption(menu.caption).label.size()) + 2;
  }
}

// Uses the same width as the constructor, so titles sit edge to edge and a click on a title's
// blanks still selects it; -1 only for column 0 or past the last title.
int GridMenuBar::MenuAtColumn(int x) const {
  for (std::size_t i = 0; i < bar_.size(); ++i) {
    const int width = static_cast<int>(SplitCaption(bar_[i].caption).label.size()) + 2;
    if (x >= titleColumns_[i] && x < titleColumns_[i] + width) return static_cast<int>(i);
  }
  return -1;
}

const GridMenuBar::Items& GridMenuBar::ListItems() const {
  if (subOpen_) return MenuItems()[static_cast<std::size_t>(selected_)].items;
  return MenuItems();
}

// Separators and any other kind are never choosable and submenus always are. Commands are
// choosable when enabled or when their id is listed in explained_, so those ids can be chosen
// while drawn grayed.
bool GridMenuBar::Choosable(const MenuItem& item) const {
  if (item.kind == MenuItemKind::kSubmenu) return true;
  if (item.kind != MenuItemKind::kCommand) return false;
  return item.enabled || Contains(explained_, item.id);
}

// Moves by delta with wrap-around, skipping separators; the double modulo keeps negative sums in
// range, e.g. 5 items, index 0, delta -1: (-1 % 5 + 5) % 5 = 4. From -1 with delta 1 it finds the
// first non-separator. When every entry is a separator it returns from unchanged, and an empty
// list gives 0.
int GridMenuBar::Step(const Items& items, int from, int delta) const {
  const int count = static_cast<int>(items.size());
  if (count == 0) return 0;
  int index = from;
  for (int tries = 0; tries < count; ++tries) {
    index = ((index + delta) % count + count) % count;
    if (items[static_cast<std::size_t>(index)].kind != MenuItemKind::kSeparator) return index;
  }
  return from;
}

// Wraps menu into the bar's range, so -1 reaches the last menu and the count reaches the first,
// which Left and Right in Run rely on; Run returns before any of this on an empty bar. Resetting
// menuBox_ drops the old scroll offset, and the selection lands on the first non-separator.
void GridMenuBar::OpenMenu(int menu) {
  const int count = static_cast<int>(bar_.size());
  menu_ = ((menu % count) + count) % count;
  subOpen_ = false;
  menuBox_ = Box{};
  selected_ = Step(MenuItems(), -1, 1);
}

// Acts only when the main list's selected entry is a submenu; subOpen_ is set before ListItems is
// called so that Step walks the submenu's items.
void GridMenuBar::OpenSubmenu() {
  const Items& items = MenuItems();
  if (items.empty() || items[static_cast<std::size_t>(selected_)].kind != MenuItemKind::kSubmenu) return;
  subOpen_ = true;
  subBox_ = Box{};
  subSelected_ = Step(ListItems(), -1, 1);
}

// Sizes a box for the list and shifts it to fit the grid. Width example: label 10, accelerator 6,
// no submenus gives 2+3+10+(2+6)+1 = 24, capped at the grid's width. The rows below the top edge
// limit how many entries are shown, at least 1: with 25 rows, top 1 and 30 items, shown is min(30,
// 25-2-1) = 22, and top stays 1.
GridMenuBar::Box GridMenuBar::Layout(const Items& items, int left, int top) const {
  int labelWidth = 0, acceleratorWidth = 0;
  bool submenus = false;
  for (const MenuItem& item : items) {
    const Caption caption = SplitCaption(item.caption);
    labelWidth = std::max(labelWidth, static_cast<int>(caption.label.size()));
    acceleratorWidth = std::max(acceleratorWidth, static_cast<int>(caption.accelerator.size()));
    submenus = submenus || item.kind == MenuItemKind::kSubmenu;
  }
  Box box;
  // Frame, blank, check mark, blank, label, two blanks and the accelerator, the arrow, blank.
  box.width = std::min(columns_, 2 + 3 + labelWidth + (acceleratorWidth ? 2 + acceleratorWidth : 0) +
                                     (submenus ? 2 : 0) + 1);
  box.left = std::clamp(left, 0, std::max(0, columns_ - box.width));
  const int count = static_cast<int>(items.size());
  box.shown = std::max(1, std::min(count, rows_ - 2 - std::max(top, 1)));
  box.top = std::max(1, std::min(top, rows_ - 2 - box.shown));
  box.height = box.shown + 2;
  return box;
}

// Paints the frame, separators and the entries first..first+shown-1; put clips every cell to the
// grid and marks it dirty. Inside the frame, column 0 is blank, 1 holds the check mark, 2 is blank
// and the label starts at 3. The accelerator is right-aligned, the submenu arrow sits at inner-2
// and the last column stays blank.
void GridMenuBar::DrawBox(const Items& items, const Box& box, int selected) {
  auto put = [&](int x, int y, char16_t ch, const engine::CellColors& colors) {
    if (x < 0 || y < 0 || x >= columns_ || y >= rows_) return;
    console::Cell* cell = console_.CellAt(x, y);
    cell->character = static_cast<std::uint16_t>(ch);
    cell->colors = colors;
    cell->dirty = 1;
  };
  const int right = box.left + box.width - 1;
  const int bottom = box.top + box.height - 1;
  for (int x = box.left; x <= right; ++x) {
    put(x, box.top, kHorizontal, colors_.normal);
    put(x, bottom, kHorizontal, colors_.normal);
  }
  put(box.left, box.top, kTopLeft, colors_.normal);
  put(right, box.top, kTopRight, colors_.normal);
  put(box.left, bottom, kBottomLeft, colors_.normal);
  put(right, bottom, kBottomRight, colors_.normal);
  const int inner = box.width - 2;
  bool submenus = false;
  for (const MenuItem& item : items) submenus = submenus || item.kind == MenuItemKind::kSubmenu;
  for (int row = 0; row < box.shown; ++row) {
    const int index = box.first + row;
    const int y = box.top + 1 + row;
    const MenuItem& item = items[static_cast<std::size_t>(index)];
    if (item.kind == MenuItemKind::kSeparator) {
      put(box.left, y, kTeeLeft, colors_.normal);
      for (int x = box.left + 1; x < right; ++x) put(x, y, kHorizontal, colors_.normal);
      put(right, y, kTeeRight, colors_.normal);
      continue;
    }
    engine::CellColors colors = index == selected ? colors_.selected : colors_.normal;
    // Disabled commands keep the selected or normal background but take the grayed foreground.
    if (item.kind == MenuItemKind::kCommand && !item.enabled) colors.foreground = colors_.grayed;
    std::u16string text(static_cast<std::size_t>(std::max(inner, 0)), u' ');
    const Caption caption = SplitCaption(item.caption);
    auto place = [&](int at, const std::string& s) {
      for (int i = 0; i < static_cast<int>(s.size()) && at + i < inner; ++i)
        if (at + i >= 0) text[static_cast<std::size_t>(at + i)] = static_cast<unsigned char>(s[static_cast<std::size_t>(i)]);
    };
    if (item.checked && inner > 1) text[1] = kCheck;
    // Right-aligned, left of the submenu arrows' column when the list has one; in a menu cut
    // to a narrow grid the label gives way to it.
    const int acceleratorAt = inner - 1 - static_cast<int>(caption.accelerator.size()) - (submenus ? 2 : 0);
    // With the layout's width, acceleratorAt is 3 + widest label + 2, so labelRoom (acceleratorAt
    // - 4) always fits the label; only a box capped by the grid's width cuts labels.
    const int labelRoom = caption.accelerator.empty() ? inner - 3 : acceleratorAt - 1 - 3;
    place(3, caption.label.substr(0, static_cast<std::size_t>(std::max(0, labelRoom))));
    place(acceleratorAt, caption.accelerator);
    if (item.kind == MenuItemKind::kSubmenu && inner >= 2) text[static_cast<std::size_t>(inner - 2)] = kSubmenuArrow;
    put(box.left, y, kVertical, colors_.normal);
    for (int i = 0; i < inner; ++i) {
      engine::CellColors cell = colors;
      // The character the ampersand marked, in label or accelerator, is drawn with attribute 1.
      if ((caption.labelMark >= 0 && i == 3 + caption.labelMark) ||
          (caption.acceleratorMark >= 0 && i == acceleratorAt + caption.acceleratorMark))
        cell.attribute = 1;
      put(box.left + 1 + i, y, text[static_cast<std::size_t>(i)], cell);
    }
    put(right, y, kVertical, colors_.normal);
  }
}

// Writes the snapshot taken by Open back, marking only differing cells dirty. savedChars_ and
// savedColors_ are row-major with columns_ as stride, so columns_ and rows_ must still be the
// sizes read when the snapshot was taken.
void GridMenuBar::Restore() {
  for (int y = 0; y < rows_; ++y) {
    for (int x = 0; x < columns_; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(x);
      console::Cell* cell = console_.CellAt(x, y);
      if (cell->character != savedChars_[i] || !(cell->colors == savedColors_[i])) {
        cell->character = savedChars_[i];
        cell->colors = savedColors_[i];
        cell->dirty = 1;
      }
    }
  }
}

// Holds the console lock for the whole repaint, then asks the output driver, when there is one, to
// refresh the full grid.
void GridMenuBar::Draw() {
  console::ScopedConsoleLock hold(console_.Lock());
  Restore();
  // The titles on the top row.
  for (int x = 0; x < columns_; ++x) {
    console::Cell* cell = console_.CellAt(x, 0);
    cell->character = u' ';
    cell->colors = colors_.normal;
    cell->dirty = 1;
  }
  for (std::size_t m = 0; m < bar_.size(); ++m) {
    const Caption caption = SplitCaption(bar_[m].caption);
    const engine::CellColors colors = static_cast<int>(m) == menu_ ? colors_.selected : colors_.normal;
    // The leading blank moves the mnemonic one column right, hence labelMark + 1 below.
    const std::string text = " " + caption.label + " ";
    for (std::size_t i = 0; i < text.size(); ++i) {
      const int x = titleColumns_[m] + static_cast<int>(i);
      if (x >= columns_) break;
      console::Cell* cell = console_.CellAt(x, 0);
      cell->character = static_cast<unsigned char>(text[i]);
      cell->colors = colors;
      cell->colors.attribute = caption.labelMark >= 0 && static_cast<int>(i) == caption.labelMark + 1 ? 1 : 0;
      cell->dirty = 1;
    }
  }
  // The open menu, then its open submenu beside the item.
  const Items& items = MenuItems();
  Box box = Layout(items, titleColumns_[static_cast<std::size_t>(menu_)], 1);
  // Scrolls only as far as needed to keep the selection visible: with shown 10, previous first 0
  // and selected 14, first becomes clamp(0, 5, 14) = 5.
  box.first = std::clamp(menuBox_.first, std::max(0, selected_ - box.shown + 1), selected_);
  menuBox_ = box;
  DrawBox(items, menuBox_, selected_);
  if (subOpen_) {
    const Items& sub = ListItems();
    const int itemRow = menuBox_.top + 1 + (selected_ - menuBox_.first);
    // The top is one row above the item, so the submenu's first entry lines up with it; if the box
    // would pass the right edge it is moved to the left of the menu box instead.
    Box subBox = Layout(sub, menuBox_.left + menuBox_.width, itemRow - 1);
    if (menuBox_.left + menuBox_.width + subBox.width > columns_)
      subBox.left = std::max(0, menuBox_.left - subBox.width);
    subBox.first = std::clamp(subBox_.first, std::max(0, subSelected_ - subBox.shown + 1), subSelected_);
    subBox_ = subBox;
    DrawBox(sub, subBox_, subSelected_);
  }
  if (console::OutputDriver* driver = console_.GetOutputDriver()) driver->Refresh(0, 0, columns_ - 1, rows_ - 1);
}

// Returns the chosen command's id. It returns 0 when the selection opened a submenu or is not
// choosable, so Run keeps looping.
int GridMenuBar::Activate() {
  const Items& items = ListItems();
  if (items.empty()) return 0;
  const MenuItem& item = items[static_cast<std::size_t>(ListSelection())];
  if (item.kind == MenuItemKind::kSubmenu) {
    OpenSubmenu();
    return 0;
  }
  return Choosable(item) ? item.id : 0;
}

// Selects and activates the first non-separator in the shown list whose mnemonic equals letter; 0
// when none matches.
int GridMenuBar::Letter(char letter) {
  const Items& items = ListItems();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind == MenuItemKind::kSeparator || MenuMnemonic(items[i].caption) != letter) continue;
    ListSelection() = static_cast<int>(i);
    return Activate();
  }
  return 0;
}

// Returns -1 to close, 0 to stay, or an item id. A click on no title, on the open menu's title
// while no submenu is open, or outside both boxes closes; other clicks on row 0 switch menus.
// inside excludes the frame. The submenu is tested first because it is drawn over the menu box,
// and a click in the menu box closes the submenu.
int GridMenuBar::Click(int x, int y) {
  if (y == 0) {
    const int menu = MenuAtColumn(x);
    if (menu < 0 || (menu == menu_ && !subOpen_)) return -1;
    OpenMenu(menu);
    return 0;
  }
  auto inside = [&](const Box& box) {
    return x > box.left && x < box.left + box.width - 1 && y > box.top && y < box.top + box.height - 1;
  };
  if (subOpen_ && inside(subBox_)) {
    const int index = subBox_.first + (y - subBox_.top - 1);
    if (ListItems()[static_cast<std::size_t>(index)].kind == MenuItemKind::kSeparator) return 0;
    subSelected_ = index;
    return Activate();
  }
  if (inside(menuBox_)) {
    const int index = menuBox_.first + (y - menuBox_.top - 1);
    subOpen_ = false;
    if (MenuItems()[static_cast<std::size_t>(index)].kind == MenuItemKind::kSeparator) return 0;
    selected_ = index;
    return Activate();
  }
  return -1;
}

// Reads the grid's size and takes the snapshot under one lock so no cell changes in between. The
// menu number is clamped, not wrapped, so -1 opens the first menu.
void GridMenuBar::Open(int menu) {
  {
    console::ScopedConsoleLock hold(console_.Lock());
    columns_ = console_.Width();
    rows_ = console_.Height();
    savedChars_.clear();
    savedColors_.clear();
    for (int y = 0; y < rows_; ++y) {
      for (int x = 0; x < columns_; ++x) {
        const console::Cell* cell = console_.CellAt(x, y);
        savedChars_.push_back(cell->character);
        savedColors_.push_back(cell->colors);
      }
    }
  }
  cursorWasVisible_ = console_.GetCursorVisible();
  console_.SetCursorVisible(false);
  OpenMenu(std::clamp(menu, 0, static_cast<int>(bar_.size()) - 1));
  Draw();
}

void GridMenuBar::Close() {
  {
    console::ScopedConsoleLock hold(console_.Lock());
    Restore();
    if (console::OutputDriver* driver = console_.GetOutputDriver()) driver->Refresh(0, 0, columns_ - 1, rows_ - 1);
  }
  console_.SetCursorVisible(cursorWasVisible_);
}

// A positive outcome is a chosen id and ends the loop with it, -1 ends it with 0, and 0 redraws
// and reads the next key. Esc Esc and Left first close an open submenu. Right opens the selected
// submenu; otherwise, even from an open submenu, it moves to the next menu.
int GridMenuBar::Run(int menu) {
  if (bar_.empty()) return 0;
  Open(menu);
  int result = 0;
  for (;;) {
    const unsigned char key = console_.ReadKey();
    int outcome = 0;
    if (key == keys::kEnter || key == keys::kLineFeed || key == ' ') {
      outcome = Activate();
    } else if (key == keys::kEsc) {
      const unsigned char second = console_.ReadKey();
      if (second == keys::kEsc) {
        if (subOpen_) subOpen_ = false;
        else outcome = -1;
      } else if (second == keys::kCsi) {
        const unsigned char letter = console_.ReadKey();
        const Items& items = ListItems();
        switch (letter) {
          case keys::kUp: ListSelection() = Step(items, ListSelection(), -1); break;
          case keys::kDown: ListSelection() = Step(items, ListSelection(), 1); break;
          case keys::kHome: ListSelection() = Step(items, -1, 1); break;
          case keys::kEnd: ListSelection() = Step(items, 0, -1); break;
          case keys::kLeft:
            if (subOpen_) subOpen_ = false;
            else OpenMenu(menu_ - 1);
            break;
          case keys::kRight:
            if (!subOpen_ && MenuItems()[static_cast<std::size_t>(selected_)].kind == MenuItemKind::kSubmenu)
              OpenSubmenu();
            else
              OpenMenu(menu_ + 1);
            break;
          case keys::FunctionKey(10): outcome = -1; break;
          case keys::kMouseClick: {
            int x = 0, y = 0;
            if (console_.TakeMouseClick(&x, &y)) outcome = Click(x, y);
            break;
          }
          default: break;
        }
      } else {
        // Alt with a letter: the menu with that title letter.
        const char letter = static_cast<char>(std::tolower(second));
        // ESC followed by any other byte is taken as Alt with a letter; when several titles share
        // that mnemonic, the last of them is left open.
        for (std::size_t m = 0; m < bar_.size(); ++m)
          if (MenuMnemonic(bar_[m].caption) == letter) OpenMenu(static_cast<int>(m));
      }
    } else if (key > ' ' && key < 0x7F) {
      // Other printable ASCII bytes choose by mnemonic within the shown list; the key is lowered
      // before comparing.
      outcome = Letter(static_cast<char>(std::tolower(key)));
    }
    if (outcome != 0) {
      result = outcome > 0 ? outcome : 0;
      break;
    }
    Draw();
  }
  Close();
  return result;
}

}  // namespace orvane::viewer
