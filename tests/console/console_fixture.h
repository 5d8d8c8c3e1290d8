// Shared helpers for console tests: a driver that records what the console asks of it and
// paints like a real one (clears the dirty flags it is asked to paint).
#pragma once
#include <string>
#include <vector>

#include "console/console.h"
#include "console/null_output_driver.h"

namespace orvane::console {

struct RecordingDriver : NullOutputDriver {
  std::vector<std::string> calls;
  int beeps = 0;
  bool allowResize = true;

  void Refresh(int x1, int y1, int x2, int y2) override {
    calls.push_back("Refresh " + Rect(x1, y1, x2, y2));
    ScopedConsoleLock hold(console_->Lock());
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) console_->CellAt(x, y)->dirty = 0;
  }
  void Scroll(int dx, int dy, int x1, int y1, int x2, int y2) override {
    calls.push_back("Scroll " + std::to_string(dx) + "," + std::to_string(dy) + " " +
                    Rect(x1, y1, x2, y2));
  }
  void OnResizing() override { calls.push_back("OnResizing"); }
  void OnResized() override { calls.push_back("OnResized"); }
  bool CanResize(int, int) override { return allowResize; }
  void Beep() override { ++beeps; }

  static std::string Rect(int x1, int y1, int x2, int y2) {
    return std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
           std::to_string(y2);
  }
};

// The characters of row y from column x1 to x2 (inclusive; all columns when x2 < 0).
inline std::string RowText(Console& c, int y, int x1 = 0, int x2 = -1) {
  if (x2 < 0) x2 = c.Width() - 1;
  std::string s;
  for (int x = x1; x <= x2; ++x) s.push_back(static_cast<char>(c.CharAt(x, y)));
  return s;
}

// Row y as a reader sees it: trailing blanks removed, characters beyond ASCII shown as "#".
inline std::string ShownRow(Console& c, int y) {
  std::string s;
  for (int x = 0; x < c.Width(); ++x) {
    const std::uint16_t ch = c.CharAt(x, y);
    s += ch < 0x80 ? static_cast<char>(ch) : '#';
  }
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Every dirty cell as "x,y", row by row.
inline std::vector<std::string> DirtyCells(Console& c) {
  std::vector<std::string> out;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      if (c.IsDirty(x, y)) out.push_back(std::to_string(x) + "," + std::to_string(y));
  return out;
}

// Fills every cell with a letter identifying its row ('a' + y) and column digit, no driver calls.
inline void FillRows(Console& c) {
  ScopedConsoleLock hold(c.Lock());
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      Cell* cell = c.CellAt(x, y);
      cell->character = static_cast<std::uint16_t>(x == 0 ? 'a' + y : '0' + x % 10);
      cell->dirty = 1;
    }
}

}  // namespace orvane::console
