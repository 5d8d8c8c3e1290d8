// Paints the console grid into an ANSI/VT terminal. Each refresh is built into one buffer and
// handed to the sink in one piece; the cursor is moved only where the next painted cell is not
// where the previous one left it, and colours are sent only when they change.
//
// Characters are written as UTF-8 when the terminal's locale is UTF-8; elsewhere only ASCII is
// written and every other character shows as "?". A character two cells wide (console/
// wide_cells.h) is written once over both of its cells; the cell after it is placed explicitly,
// so a terminal that draws the character one column wide still lines the columns up. Marks a
// cell carries are written right after its character, and the cell after it is placed
// explicitly too.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/null_output_driver.h"
#include "engine/cell_colors.h"

namespace orvane::console {

class TerminalOutputDriver : public NullOutputDriver {
 public:
  enum class ColorMode {
    TrueColor,   // 24-bit SGR colours
    Palette256,  // the nearest entry of the 256-colour palette
  };
  // Receives every byte the driver sends, one frame per call.
  using Sink = std::function<void(std::string_view)>;

  // TrueColor when COLORTERM says "truecolor" or "24bit", else Palette256.
  static ColorMode ColorModeFromEnvironment();
  // Writes to the file descriptor fd (all of it, retrying interrupted and short writes).
  static Sink FileSink(int fd);

  TerminalOutputDriver(Sink sink, ColorMode mode, bool utf8 = true);

  void Refresh(int x1, int y1, int x2, int y2) override;
  // Moves the terminal's own lines when the whole grid moved up a line (the grid rotated its
  // rows and only marked the new line dirty); every other scroll is repainted from the grid.
  void Scroll(int dx, int dy, int x1, int y1, int x2, int y2) override;
  void OnResized() override;
  void Beep() override;

  // The SGR parameters that select this foreground/background pair in the driver's mode.
  static std::string ColorParameters(bool foreground, std::uint32_t colorRef, ColorMode mode);
  // Index 16..255 of the palette entry nearest to the colour.
  static int NearestPaletteIndex(std::uint32_t colorRef);

 private:
  void Send(const std::string& bytes);
  void ForgetTerminalState();
  void MoveTo(int x, int y);
  void SetCellColors(const engine::CellColors& colors);
  void AppendGlyph(std::uint16_t unit);
  void AppendCodePoint(std::uint32_t cp);
  // The marks drawn over the character just written (UTF-8 only).
  void AppendMarks(const CellText& text);
  // Paints the two-cell character whose left cell is x (both cells are then clean).
  void PaintPair(Cell* row, int x, int y);

  Sink sink_;
  ColorMode mode_;
  bool utf8_;
  // What the terminal is known to show, valid within one frame (and for the cursor between
  // frames). Guarded by the console lock, which every entry point takes.
  std::string frame_;
  int termX_ = -1, termY_ = -1;  // -1: unknown
  bool colorsKnown_ = false;
  engine::CellColors termColors_{};
  bool underline_ = false;
  int shownCursorX_ = -1, shownCursorY_ = -1;
  bool shownCursorVisible_ = false;
};

}  // namespace orvane::console
