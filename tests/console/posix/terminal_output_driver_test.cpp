#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/term/terminal_output_driver.h"

namespace orvane::console {
namespace {

using Mode = TerminalOutputDriver::ColorMode;

// A console painted by a terminal driver whose output is collected, with the first full paint
// already done and forgotten.
struct Painted {
  explicit Painted(Mode mode = Mode::TrueColor)
      : driver([this](std::string_view b) { out.append(b); }, mode) {
    console.SetOutputDriver(&driver);
    out.clear();
  }
  std::string Take() {
    std::string s;
    s.swap(out);
    return s;
  }
  Console console{nullptr, 10, 10};
  std::string out;
  TerminalOutputDriver driver;
};

const std::string kGrey = "38;2;192;192;192";
const std::string kBlack = "48;2;0;0;0";

TEST(TerminalOutputDriver, FirstPaintCoversTheGridInOneWrite) {
  int writes = 0;
  std::string out;
  TerminalOutputDriver driver(
      [&](std::string_view b) {
        ++writes;
        out.append(b);
      },
      Mode::TrueColor);
  Console c(nullptr, 10, 10);
  c.SetOutputDriver(&driver);
  EXPECT_EQ(writes, 1);
  // One cursor move for the whole grid (the rows follow on from the right edge only through
  // an explicit move), one colour selection, 100 spaces.
  EXPECT_EQ(out.substr(0, 6 + 6 + 2 + kGrey.size() + kBlack.size() + 4),
            "\x1b[?25l\x1b[1;1H\x1b[0;" + kGrey + ";" + kBlack + "m");
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 100);
  EXPECT_EQ(out.substr(out.size() - 16), "\x1b[0m\x1b[1;1H\x1b[?25h");
}

TEST(TerminalOutputDriver, PaintsOnlyDirtyCellsMovingWhereNeeded) {
  Painted p;
  p.console.GotoXY(2, 1);
  p.console.WriteString("ab");  // cursor ends at (4, 1)
  // The old cursor cell is repainted where the terminal cursor already is, then a move.
  const std::string prefix = "\x1b[?25l";
  EXPECT_EQ(p.Take(), prefix + "\x1b[0;" + kGrey + ";" + kBlack + "m \x1b[2;3Hab" +
                          "\x1b[0m\x1b[?25h");
  // Nothing changed: nothing is sent.
  p.console.Refresh();
  EXPECT_EQ(p.Take(), "");
  // Two separate cells: a move between them; the cursor is hidden while painting.
  p.console.SetCursorVisible(false);
  p.console.CellAt(0, 0)->dirty = 1;
  p.console.CellAt(5, 3)->dirty = 1;
  p.console.Refresh();
  EXPECT_EQ(p.Take(), prefix + "\x1b[1;1H\x1b[0;" + kGrey + ";" + kBlack + "m \x1b[4;6H \x1b[0m" +
                          "\x1b[2;5H\x1b[?25l");
}

TEST(TerminalOutputDriver, SendsOnlyTheColourPartsThatChange) {
  Painted p;
  p.console.SetAutoRefresh(false);
  p.console.WriteString("a");
  p.console.SetForeground(0x0000FF);
  p.console.WriteString("b");
  p.console.SetAttribute(1);
  p.console.WriteString("c");
  p.console.SetBackground(0x332211);
  p.console.SetAttribute(0);
  p.console.WriteString("d");
  p.console.Refresh();
  EXPECT_EQ(p.Take(), "\x1b[?25l\x1b[0;" + kGrey + ";" + kBlack + "ma" +
                          "\x1b[38;2;255;0;0mb" + "\x1b[4mc" + "\x1b[24;48;2;17;34;51md" +
                          "\x1b[0m\x1b[?25h");
}

TEST(TerminalOutputDriver, PaletteModeUsesNearestEntry) {
  struct Case {
    std::uint32_t color;
    int index;
  } cases[] = {
      {0x000000, 16}, {0xFFFFFF, 231}, {0x0000FF, 196}, {0x00FF00, 46}, {0xFF0000, 21},
      {0xAF875F, 67},   // (95, 135, 175) exactly on the cube
      {0xC0C0C0, 250},  // light grey: nearer the grey ramp than the cube
      {0x080808, 232},
  };
  for (const Case& k : cases)
    EXPECT_EQ(TerminalOutputDriver::NearestPaletteIndex(k.color), k.index) << std::hex << k.color;
  Painted p(Mode::Palette256);
  p.console.WriteString("x");
  EXPECT_NE(p.Take().find("\x1b[0;38;5;250;48;5;16mx"), std::string::npos);
}

TEST(TerminalOutputDriver, CharactersAreUtf8WithControlsAsSpaces) {
  Painted p;
  const std::uint16_t units[] = {0xE9, 0x20AC, 0x01, 0x9B, 0xD800, 'z'};
  for (int i = 0; i < 6; ++i) {
    Cell* cell = p.console.CellAt(i, 0);
    cell->character = units[i];
    cell->dirty = 1;
  }
  p.console.Refresh();
  const std::string out = p.Take();
  EXPECT_NE(out.find("m\xC3\xA9\xE2\x82\xAC\x1b[1;3H  \xEF\xBF\xBD"), std::string::npos) << out;
  // After a character that may be wide, the next cell is placed explicitly.
  EXPECT_NE(out.find("\xE2\x82\xAC\x1b[1;3H "), std::string::npos);
  EXPECT_NE(out.find("\xEF\xBF\xBD\x1b[1;6Hz"), std::string::npos);
}

// "a", two wide characters (one of the Basic Multilingual Plane with its filler, one surrogate
// pair), "b", and at the edges a filler without its character and a wide character without its
// filler.
void PutWideRow(Console& console) {
  const std::uint16_t units[] = {0xFDD0, 'a', 0x4E2D, 0xFDD0, 0xD83D, 0xDE00, 'b', 'c', 'd', 0x4E2D};
  for (int i = 0; i < 10; ++i) {
    Cell* cell = console.CellAt(i, 0);
    cell->character = units[i];
    cell->dirty = 1;
  }
}

TEST(TerminalOutputDriver, WideCharactersCoverTwoColumns) {
  Painted p;
  PutWideRow(p.console);
  p.console.Refresh();
  const std::string out = p.Take();
  // Each wide character: a space in its right column, then the character over both, then the
  // next cell placed explicitly; the filler never goes out, the halves at the edges are spaces.
  EXPECT_NE(out.find("m a\x1b[1;4H \x1b[1;3H\xE4\xB8\xAD\x1b[1;6H \x1b[1;5H\xF0\x9F\x98\x80\x1b[1;7Hbcd "),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("\xEF\xB7\x90"), std::string::npos);
  // Only the right half changes (a highlight, say): the whole character is written again.
  p.console.CellAt(3, 0)->dirty = 1;
  p.console.Refresh();
  EXPECT_NE(p.Take().find("\x1b[1;4H \x1b[1;3H\xE4\xB8\xAD"), std::string::npos);
}

// Marks go out right after their character (over one cell or over a pair), and the cell after
// is placed explicitly; a plain character written into the cell later drops them.
TEST(TerminalOutputDriver, MarksAreWrittenOverTheirCharacter) {
  Painted p;
  const std::uint16_t units[] = {'q', 'x', 0x4E2D, 0xFDD0, 'y'};
  for (int i = 0; i < 5; ++i) {
    Cell* cell = p.console.CellAt(i, 0);
    cell->character = units[i];
    cell->dirty = 1;
  }
  p.console.CellAt(0, 0)->character.marks = {0x0303, 0x0304, 0};
  p.console.CellAt(2, 0)->character.marks = {0xD834, 0xDD67, 0};  // U+1D167
  p.console.Refresh();
  std::string out = p.Take();
  EXPECT_NE(out.find("q\xCC\x83\xCC\x84\x1b[1;2Hx\x1b[1;4H \x1b[1;3H\xE4\xB8\xAD\xF0\x9D\x85\xA7\x1b[1;5Hy"),
            std::string::npos)
      << out;

  p.console.CellAt(0, 0)->character = 'q';
  p.console.CellAt(0, 0)->dirty = 1;
  p.console.Refresh();
  out = p.Take();
  EXPECT_NE(out.find("q"), std::string::npos) << out;
  EXPECT_EQ(out.find("\xCC"), std::string::npos) << out;
}

TEST(TerminalOutputDriver, OutsideUtf8OnlyAsciiGoesOut) {
  std::string out;
  TerminalOutputDriver driver([&](std::string_view b) { out.append(b); }, Mode::TrueColor, false);
  Console console(nullptr, 10, 10);
  console.SetOutputDriver(&driver);
  out.clear();
  PutWideRow(console);
  console.CellAt(7, 0)->character = 0xE9;
  console.CellAt(6, 0)->character.marks[0] = 0x0303;  // a mark cannot go out: it is left off
  console.Refresh();
  EXPECT_NE(out.find(" a????b?d "), std::string::npos) << out;
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}

TEST(TerminalOutputDriver, WholeGridScrollMovesTerminalLines) {
  Painted p;
  p.console.GotoXY(0, 9);
  p.console.WriteString("\n");
  const std::string out = p.Take();
  const std::string scroll = "\x1b[0m\x1b[1;10r\x1b[10;1H\x1b[S\x1b[r";
  const std::size_t at = out.find(scroll);
  ASSERT_NE(at, std::string::npos) << out;
  // Then only the new bottom line is painted.
  EXPECT_EQ(std::count(out.begin() + static_cast<long>(at), out.end(), ' '), 10);
  // Other scrolls are repainted, not moved.
  p.console.ScrollRect(0, -1, 0, 0, 9, 4);
  EXPECT_EQ(p.Take().find("\x1b[S"), std::string::npos);
}

TEST(TerminalOutputDriver, BeepAndResize) {
  Painted p;
  p.console.WriteString("\a");
  EXPECT_EQ(p.Take(), "\a");
  ASSERT_TRUE(p.console.Resize(12, 11, true));
  EXPECT_EQ(p.Take(), "\x1b[0m\x1b[2J");
  p.console.Refresh();
  const std::string out = p.Take();
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 12 * 11);
}

}  // namespace
}  // namespace orvane::console
