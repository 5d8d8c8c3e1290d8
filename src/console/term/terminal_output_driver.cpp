#include "console/term/terminal_output_driver.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/wide_cells.h"

namespace orvane::console {

namespace {

int Red(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
int Green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }

// Levels of the 6×6×6 colour cube (entries 16..231).
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int NearestCubeStep(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  return best;
}

// Appends the decimal digits of v.
void AppendNumber(std::string& out, int v) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, v);
  out.append(digits, result.ptr);
}

int Distance(int r1, int g1, int b1, int r2, int g2, int b2) {
  return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

}  // namespace

TerminalOutputDriver::ColorMode TerminalOutputDriver::ColorModeFromEnvironment() {
  const char* v = std::getenv("COLORTERM");
  if (v && (std::strcmp(v, "truecolor") == 0 || std::strcmp(v, "24bit") == 0))
    return ColorMode::TrueColor;
  return ColorMode::Palette256;
}

TerminalOutputDriver::Sink TerminalOutputDriver::FileSink(int fd) {
  return [fd](std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // the terminal is gone; nothing sensible is left to do
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  };
}

TerminalOutputDriver::TerminalOutputDriver(Sink sink, ColorMode mode, bool utf8)
    : sink_(std::move(sink)), mode_(mode), utf8_(utf8) {
  SetName("Tessera Terminal Output Driver");
}

int TerminalOutputDriver::NearestPaletteIndex(std::uint32_t c) {
  const int r = Red(c), g = Green(c), b = Blue(c);
  const int ri = NearestCubeStep(r), gi = NearestCubeStep(g), bi = NearestCubeStep(b);
  const int cube = 16 + 36 * ri + 6 * gi + bi;
  const int cubeDistance = Distance(r, g, b, kCubeLevels[ri], kCubeLevels[gi], kCubeLevels[bi]);
  // Grey ramp 232..255: levels 8, 18, ..., 238.
  const int average = (r + g + b) / 3;
  const int greyStep = std::clamp((average - 8 + 5) / 10, 0, 23);
  const int grey = 8 + 10 * greyStep;
  const int greyDistance = Distance(r, g, b, grey, grey, grey);
  return greyDistance < cubeDistance ? 232 + greyStep : cube;
}

std::string TerminalOutputDriver::ColorParameters(bool foreground, std::uint32_t c, ColorMode mode) {
  std::string s = foreground ? "38;" : "48;";
  if (mode == ColorMode::TrueColor) {
    s += "2;";
    AppendNumber(s, Red(c));
    s += ';';
    AppendNumber(s, Green(c));
    s += ';';
    AppendNumber(s, Blue(c));
  } else {
    s += "5;";
    AppendNumber(s, NearestPaletteIndex(c));
  }
  return s;
}

void TerminalOutputDriver::Send(const std::string& bytes) {
  if (!bytes.empty()) sink_(bytes);
}

void TerminalOutputDriver::ForgetTerminalState() {
  termX_ = termY_ = -1;
  colorsKnown_ = false;
}

void TerminalOutputDriver::MoveTo(int x, int y) {
  if (x == termX_ && y == termY_) return;
  frame_ += "\x1b[";
  AppendNumber(frame_, y + 1);
  frame_ += ';';
  AppendNumber(frame_, x + 1);
  frame_ += 'H';
  termX_ = x;
  termY_ = y;
}

void TerminalOutputDriver::SetCellColors(const CellColors& colors) {
  const bool underline = (colors.attribute & 0xFF) != 0;
  if (colorsKnown_ && underline == underline_ && colors.foreground == termColors_.foreground &&
      colors.background == termColors_.background)
    return;  // the common case: a run of cells in one colour
  std::string params;
  auto add = [&](const std::string& p) {
    if (!params.empty()) params += ';';
    params += p;
  };
  if (!colorsKnown_) {
    add("0");
    if (underline) add("4");
    add(ColorParameters(true, colors.foreground, mode_));
    add(ColorParameters(false, colors.background, mode_));
  } else {
    if (underline != underline_) add(underline ? "4" : "24");
    if (colors.foreground != termColors_.foreground)
      add(ColorParameters(true, colors.foreground, mode_));
    if (colors.background != termColors_.background)
      add(ColorParameters(false, colors.background, mode_));
  }
  if (!params.empty()) frame_ += "\x1b[" + params + "m";
  colorsKnown_ = true;
  termColors_ = colors;
  underline_ = underline;
}

void TerminalOutputDriver::AppendCodePoint(std::uint32_t cp) {
  if (cp >= 0x80 && !utf8_)
    frame_ += '?';  // the terminal's character set is not known to hold it
  else
    engine::AppendUtf8(frame_, cp);
}

void TerminalOutputDriver::AppendGlyph(std::uint16_t unit) {
  std::uint32_t cp = unit;
  if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) cp = ' ';  // control characters
  AppendCodePoint(cp);
  // A character some terminal may draw two columns wide: place the next cell explicitly.
  if (cp >= 0x1100) termX_ = -1;
}

void TerminalOutputDriver::AppendMarks(const CellText& text) {
  if (!utf8_ || !text.HasMarks()) return;  // elsewhere a mark would take a column of its own
  for (std::size_t i = 0; i < text.marks.size() && text.marks[i]; ++i) {
    const std::uint16_t u = text.marks[i];
    if (engine::IsHighSurrogate(u) && i + 1 < text.marks.size() && engine::IsLowSurrogate(text.marks[i + 1])) {
      AppendCodePoint(0x10000 + ((u - 0xD800u) << 10) + (text.marks[++i] - 0xDC00u));
    } else if (!engine::IsHighSurrogate(u) && !engine::IsLowSurrogate(u)) {
      AppendCodePoint(u);
    }
  }
  termX_ = -1;  // a terminal that gives a mark a column of its own must not shift the next cell
}

void TerminalOutputDriver::PaintPair(Cell* row, int x, int y) {
  const std::uint16_t left = row[x].character, right = row[x + 1].character;
  SetCellColors(row[x].colors);
  if (!utf8_) {
    MoveTo(x, y);
    frame_ += "??";
    termX_ += 2;
  } else {
    // A space in the right cell first: a terminal that draws the character narrower leaves it.
    MoveTo(x + 1, y);
    frame_ += ' ';
    termX_ = -1;
    MoveTo(x, y);
    AppendCodePoint(engine::IsHighSurrogate(left) ? 0x10000 + ((left - 0xD800u) << 10) + (right - 0xDC00u) : left);
    AppendMarks(row[x].character);
    termX_ = -1;
  }
  row[x].dirty = row[x + 1].dirty = 0;
}

void TerminalOutputDriver::Refresh(int x1, int y1, int x2, int y2) {
  if (!console_) return;
  ScopedConsoleLock hold(console_->Lock());
  const int width = console_->Width(), height = console_->Height();
  x1 = std::clamp(x1, 0, width - 1);
  x2 = std::clamp(x2, 0, width - 1);
  y1 = std::clamp(y1, 0, height - 1);
  y2 = std::clamp(y2, 0, height - 1);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);

  frame_.clear();
  // Colours are re-established once per frame: something else may have written meanwhile.
  colorsKnown_ = false;
  bool painted = false;
  for (int y = y1; y <= y2; ++y) {
    Cell* row = console_->CellAt(0, y);
    for (int x = x1; x <= x2; ++x) {
      Cell* cell = row + x;
      if (!cell->dirty) continue;
      if (!painted) {
        frame_ += "\x1b[?25l";  // no cursor flicker while painting
        painted = true;
      }
      const CellHalf half = HalfAt(row, x, width);
      if (half == CellHalf::kLeft || half == CellHalf::kRight) {
        // Either half changed: the character is written again over both.
        const int left = half == CellHalf::kLeft ? x : x - 1;
        PaintPair(row, left, y);
        x = left + 1;
        if (termX_ >= width) termX_ = -1;
        continue;
      }
      MoveTo(x, y);
      SetCellColors(cell->colors);
      std::uint16_t c = cell->character;
      // Half a surrogate pair on its own is a replacement character; the filler of a character
      // cut off by the left edge, or a wide character cut off by the right edge, a space.
      if (half == CellHalf::kOrphan) c = c == engine::kWideFiller ? ' ' : 0xFFFD;
      if (x + 1 == width && engine::IsWideCodePoint(c)) c = ' ';
      AppendGlyph(c);
      if (c == cell->character) AppendMarks(cell->character);  // not over a stand-in
      cell->dirty = 0;
      if (termX_ >= 0) ++termX_;
      if (termX_ >= width) termX_ = -1;  // pending wrap at the right edge: position unknown
    }
  }
  const int cx = console_->AbsoluteCursorX(), cy = console_->AbsoluteCursorY();
  const bool visible = console_->GetCursorVisible();
  if (painted || cx != shownCursorX_ || cy != shownCursorY_ || visible != shownCursorVisible_) {
    if (painted && colorsKnown_) {
      frame_ += "\x1b[0m";
      colorsKnown_ = false;
    }
    MoveTo(cx, cy);
    frame_ += visible ? "\x1b[?25h" : "\x1b[?25l";
    shownCursorX_ = cx;
    shownCursorY_ = cy;
    shownCursorVisible_ = visible;
  }
  Send(frame_);
}

void TerminalOutputDriver::Scroll(int dx, int dy, int x1, int y1, int x2, int y2) {
  if (!console_) return;
  ScopedConsoleLock hold(console_->Lock());
  const int width = console_->Width(), height = console_->Height();
  if (!(dx == 0 && dy == -1 && x1 == 0 && y1 == 0 && x2 == width - 1 && y2 == height - 1))
    return;  // the grid marked every moved cell dirty; the next refresh repaints them
  // Scroll only the grid's lines (the terminal may be taller), with default colours.
  std::string bytes = "\x1b[0m\x1b[1;" + std::to_string(height) + "r\x1b[" +
                      std::to_string(height) + ";1H\x1b[S\x1b[r";
  ForgetTerminalState();
  shownCursorX_ = shownCursorY_ = -1;
  Send(bytes);
}

void TerminalOutputDriver::OnResized() {
  if (!console_) return;
  ScopedConsoleLock hold(console_->Lock());
  ForgetTerminalState();
  shownCursorX_ = shownCursorY_ = -1;
  Send("\x1b[0m\x1b[2J");  // the new grid is all dirty and is painted by the next refresh
}

void TerminalOutputDriver::Beep() { Send("\a"); }

}  // namespace orvane::console
