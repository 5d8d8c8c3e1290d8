// Selection shapes, clipboard text, paste pushing and window fitting of the GDI console window.
#include "console/gdi/gdi_selection.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/unicode_width.h"

namespace orvane::console {

int SelectionRects(bool lineWrap, int anchorX, int anchorY, int currentX, int currentY, int width,
                   CellRect out[3]) {
  if (!lineWrap || anchorY == currentY) {
    out[0] = {std::min(anchorX, currentX), std::min(anchorY, currentY), std::max(anchorX, currentX),
              std::max(anchorY, currentY)};
    return 1;
  }
  const bool anchorFirst = anchorY < currentY;
  const int startX = anchorFirst ? anchorX : currentX;
  const int startY = anchorFirst ? anchorY : currentY;
  const int endX = anchorFirst ? currentX : anchorX;
  const int endY = anchorFirst ? currentY : anchorY;
  int n = 0;
  out[n++] = {startX, startY, width - 1, startY};
  if (endY - startY > 1) out[n++] = {0, startY + 1, width - 1, endY - 1};
  out[n++] = {0, endY, endX, endY};
  return n;
}

namespace {

// Walks the selection's cells in clipboard order, calling cell(text) for each (CellText: the
// character and its marks) and lineEnd() where a rectangular multi-row selection ends a row.
template <typename CellFn, typename LineEndFn>
void WalkSelection(Console& console, bool lineWrap, int ax, int ay, int cx, int cy, CellFn cell,
                   LineEndFn lineEnd) {
  ScopedConsoleLock hold(console.Lock());
  CellRect rects[3];
  const int n = SelectionRects(lineWrap, ax, ay, cx, cy, console.Width(), rects);
  const bool rowBreaks = !lineWrap && ay != cy;
  for (int i = 0; i < n; ++i) {
    for (int y = rects[i].y1; y <= rects[i].y2; ++y) {
      for (int x = rects[i].x1; x <= rects[i].x2; ++x) {
        const CellText& c = console.CellAt(x, y)->character;
        // The right half of a wide character holds no text of its own.
        if (c != engine::kWideFiller) cell(c);
      }
      if (rowBreaks) lineEnd();
    }
  }
}

}  // namespace

std::string SelectionText(Console& console, bool lineWrap, int anchorX, int anchorY, int currentX,
                          int currentY) {
  std::string text;
  WalkSelection(
      console, lineWrap, anchorX, anchorY, currentX, currentY,
      [&](const CellText& c) { text.push_back(static_cast<char>(c & 0xFF)); },
      [&] { text += "\r\n"; });
  return text;
}

std::wstring SelectionWideText(Console& console, bool lineWrap, int anchorX, int anchorY,
                               int currentX, int currentY) {
  std::wstring text;
  WalkSelection(
      console, lineWrap, anchorX, anchorY, currentX, currentY,
      [&](const CellText& c) {
        text.push_back(static_cast<wchar_t>(c));
        for (std::uint16_t mark : c.marks)  // the marks drawn over it follow it
          if (mark) text.push_back(static_cast<wchar_t>(mark));
      },
      [&] { text += L"\r\n"; });
  return text;
}

int PushPastedText(Console& console, const char* text, const std::atomic<bool>& stop) {
  int pushed = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') continue;
    // Another writer (the keyboard) may fill the queue between the check and the push, so a
    // refused push waits and tries again rather than losing the byte.
    for (;;) {
      while (console.InputFull()) {
        if (stop.load()) return pushed;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (console.PushKey(static_cast<unsigned char>(*p))) break;
    }
    ++pushed;
  }
  return pushed;
}

WindowSize FittedWindowSize(int columns, int rows, int cellWidth, int cellHeight, int frameWidth,
                            int frameHeight, bool extraColumn, bool extraRow) {
  WindowSize size;
  size.width = columns * cellWidth + frameWidth + (extraColumn ? cellWidth : 0);
  size.height = rows * cellHeight + frameHeight + (extraRow ? cellHeight : 0);
  return size;
}

}  // namespace orvane::console
