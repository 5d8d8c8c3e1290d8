/*
 * Draws a framed message box in the middle of the console's cell grid and runs a small key loop
 * for it. The text is decoded from UTF-8 into grid code units and wrapped to the screen's width.
 * It is then stacked with blank lines, an optional check-box line and a closing hint, and the
 * frame is written row by row before the driver is refreshed. RunModalBox draws once, redraws
 * after each check-box toggle, and puts back the caller's cursor visibility when the box closes.
 */
#include "app/posix/modal_box.h"

#include <algorithm>

#include "console/console.h"
#include "console/key_codes.h"

namespace orvane::app::posix {

namespace {

constexpr char16_t kHorizontal = u'\u2500', kVertical = u'\u2502';
constexpr char16_t kTopLeft = u'\u250C', kTopRight = u'\u2510';
constexpr char16_t kBottomLeft = u'\u2514', kBottomRight = u'\u2518';

// Turns UTF-8 into one char16_t per grid cell. The lead byte picks how many continuation bytes
// follow; each must look like 10xxxxxx and the whole sequence must fit inside the text, otherwise
// the lead byte alone is kept as its own code. For example C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
std::u16string Decode(const std::string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
    bool valid = extra > 0 && i + static_cast<std::size_t>(extra) < text.size();
    // The lead byte's payload mask is 0x1F, 0x0F or 0x07 for one, two or three continuation bytes.
    std::uint32_t cp = b & (0x3F >> extra);
    for (int k = 1; valid && k <= extra; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (valid) {
      // Code points above 0xFFFF would need two code units, so they become U+FFFD and each
      // character still takes one cell.
      out += cp > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(cp);
      i += static_cast<std::size_t>(extra) + 1;
    } else {
      out += static_cast<char16_t>(b);  // plain ASCII, or a Latin-1 byte
      ++i;
    }
  }
  return out;
}

// Fills exactly width cells from x, padding past the text with blanks so older characters are
// overwritten. The dirty flag marks each cell for the driver's next refresh.
void PutText(console::Console& console, int x, int y, const std::u16string& text, int width,
             const engine::CellColors& colors) {
  for (int i = 0; i < width; ++i) {
    console::Cell* cell = console.CellAt(x + i, y);
    cell->character = i < static_cast<int>(text.size()) ? static_cast<std::uint16_t>(text[i]) : u' ';
    cell->colors = colors;
    cell->dirty = 1;
  }
}

}  // namespace

std::vector<std::u16string> WrapBoxText(const std::string& text, int width) {
  std::vector<std::u16string> lines;
  if (width < 1) width = 1;
  const std::u16string all = Decode(text);
  std::size_t start = 0;
  // The <= lets the part after the last "\n" be handled too, so an empty text yields one empty
  // line and "a\n" yields "a" and an empty line.
  while (start <= all.size()) {
    std::size_t end = all.find(u'\n', start);
    if (end == std::u16string::npos) end = all.size();
    std::u16string paragraph = all.substr(start, end - start);
    // Drops a trailing CR so that CRLF text wraps like LF text.
    if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.pop_back();
    do {
      if (static_cast<int>(paragraph.size()) <= width) {
        lines.push_back(paragraph);
        break;
      }
      // Searching backwards from position width finds the last blank at or before it, so a blank
      // just after width characters still gives a full-width line. For example, width 10 on "hello
      // big world" cuts at 9, giving "hello big" and then "world". With no blank, or one only at
      // position 0, the line is cut hard at width.
      std::size_t cut = paragraph.rfind(u' ', static_cast<std::size_t>(width));
      if (cut == std::u16string::npos || cut == 0) cut = static_cast<std::size_t>(width);
      lines.push_back(paragraph.substr(0, cut));
      paragraph.erase(0, cut);
      // Only the one blank at the break is dropped; any further blanks stay at the start of the
      // next line.
      if (!paragraph.empty() && paragraph.front() == u' ') paragraph.erase(0, 1);
    } while (!paragraph.empty());
    start = end + 1;
  }
  return lines;
}

void DrawModalBox(console::Console& console, const ModalBox& box, bool checked) {
  console::ScopedConsoleLock hold(console.Lock());
  const int cols = console.Width(), rows = console.Height();
  const std::u16string hint = !box.hint.empty() ? Decode(box.hint)
                              : box.hasCheckBox ? u"Space: tick the box   Enter or Esc: close"
                                                : u"Enter or Esc: close";
  const std::u16string check =
      box.hasCheckBox ? (checked ? u"[x] " : u"[ ] ") + Decode(box.checkLabel) : std::u16string();
  // The two frame columns and one blank on each side take four columns, so the text gets at most
  // cols - 4.
  const int maxInner = std::max(1, cols - 4);
  std::vector<std::u16string> lines = WrapBoxText(box.text, maxInner);
  // The caption counts two extra cells for the blanks placed around it in the top rule.
  int inner = std::max({static_cast<int>(hint.size()), static_cast<int>(check.size()),
                        static_cast<int>(Decode(box.caption).size()) + 2});
  for (const auto& line : lines) inner = std::max(inner, static_cast<int>(line.size()));
  inner = std::min(inner, maxInner);

  std::vector<std::u16string> body;
  body.push_back(u"");
  for (const auto& line : lines) body.push_back(line);
  body.push_back(u"");
  if (box.hasCheckBox) {
    body.push_back(check);
    body.push_back(u"");
  }
  body.push_back(hint);
  // Keep the end (check box and hint) when the screen is too low: drop text lines instead.
  const int maxBody = std::max(1, rows - 2);
  while (static_cast<int>(body.size()) > maxBody) body.erase(body.begin() + (body.size() > 2 ? 1 : 0));

  // Example: on 80 columns with a widest line of 30, inner is 30, width is 34 and left is (80 -
  // 34) / 2 = 23. A body of 6 rows gives a height of 8.
  const int width = inner + 4, height = static_cast<int>(body.size()) + 2;
  const int left = std::max(0, (cols - width) / 2), top = std::max(0, (rows - height) / 2);
  std::u16string topLine(static_cast<std::size_t>(width), kHorizontal);
  topLine.front() = kTopLeft;
  topLine.back() = kTopRight;
  const std::u16string caption = u" " + Decode(box.caption) + u" ";
  // The caption is written only if it leaves a corner and at least one rule cell on each side;
  // otherwise the top rule stays plain.
  if (static_cast<int>(caption.size()) <= width - 4) topLine.replace(2, caption.size(), caption);
  std::u16string bottomLine(static_cast<std::size_t>(width), kHorizontal);
  bottomLine.front() = kBottomLeft;
  bottomLine.back() = kBottomRight;

  PutText(console, left, top, topLine, width, box.colors);
  for (int i = 0; i < static_cast<int>(body.size()); ++i) {
    // "│ " + the text padded to inner + " │": as wide as the frame.
    std::u16string row = body[static_cast<std::size_t>(i)].substr(0, static_cast<std::size_t>(inner));
    row.resize(static_cast<std::size_t>(inner), u' ');
    row = std::u16string(1, kVertical) + u' ' + row + u' ' + kVertical;
    PutText(console, left, top + 1 + i, row, width, box.colors);
  }
  PutText(console, left, top + height - 1, bottomLine, width, box.colors);
  // The whole grid: the console's output region may be narrower (a prompt's bottom row).
  if (console::OutputDriver* driver = console.GetOutputDriver()) driver->Refresh(0, 0, cols - 1, rows - 1);
}

// Starts from box.checked and returns the state after the user's toggles. Space toggles only when
// the box has a check box; other printable keys are ignored.
bool RunModalBox(console::Console& console, const ModalBox& box) {
  bool checked = box.checked;
  const bool cursor = console.GetCursorVisible();
  console.SetCursorVisible(false);
  DrawModalBox(console, box, checked);
  for (;;) {
    const unsigned char key = console.ReadKey();
    if (key == console::keys::kEnter || key == console::keys::kLineFeed) break;
    if (key == ' ' && box.hasCheckBox) {
      checked = !checked;
      DrawModalBox(console, box, checked);
      continue;
    }
    if (key != console::keys::kEsc) continue;
    // ESC ESC is the Escape key; ESC [ letter a cursor or function key, which does nothing here.
    const unsigned char next = console.ReadKey();
    if (next == console::keys::kEsc) break;
    // After ESC [ the following letter is read and dropped. Any other key that follows a lone ESC
    // is also consumed without effect.
    if (next == console::keys::kCsi) (void)console.ReadKey();
  }
  // Puts back the visibility the cursor had when the box opened, which is not necessarily visible.
  console.SetCursorVisible(cursor);
  return checked;
}

}  // namespace orvane::app::posix
