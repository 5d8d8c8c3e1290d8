// Pure helpers of the GDI console window: the shape of a mouse selection, the text a copy puts
// on the clipboard, the bytes a paste pushes, and the window size that fits a grid. They work on
// a console grid without a window, so they are testable anywhere the driver builds.
#pragma once
#include <atomic>
#include <string>

#include "console/console.h"

namespace orvane::console {

// An inclusive rectangle of absolute cells.
struct CellRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The cells of a selection from the anchor to the current corner, as one to three rectangles
// (written to out; returns the count). Rectangular mode, or both corners on one row: one
// rectangle spanning both corners. Line-wrap mode over several rows: the start row from the
// start column to the last column (width − 1), the rows between in full, the end row from
// column 0 to the end column.
int SelectionRects(bool lineWrap, int anchorX, int anchorY, int currentX, int currentY, int width,
                   CellRect out[3]);

// The clipboard text of a selection over the console's grid (corners must be inside it): the low
// byte of each cell, rows joined without separator in line-wrap mode, each row followed by
// CR LF in rectangular mode when the selection covers more than one row. Takes the console lock.
std::string SelectionText(Console& console, bool lineWrap, int anchorX, int anchorY, int currentX,
                          int currentY);
// The same selection as UTF-16 units (the full cell characters), for wide-mode text.
std::wstring SelectionWideText(Console& console, bool lineWrap, int anchorX, int anchorY,
                               int currentX, int currentY);

// Pushes pasted text into the console's input queue: LF bytes are skipped (so CR LF arrives as
// one CR), and no byte is dropped: while the queue is full it waits, checking every 10 ms, until
// there is room or stop becomes true. Returns the number of bytes pushed.
int PushPastedText(Console& console, const char* text, const std::atomic<bool>& stop);

// Outer window size that gives a client area of exactly columns × rows cells, plus one cell in
// either direction when the extra column or row is asked for. frame = outer − client size.
struct WindowSize {
  int width = 0, height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};
WindowSize FittedWindowSize(int columns, int rows, int cellWidth, int cellHeight, int frameWidth,
                            int frameHeight, bool extraColumn, bool extraRow);

}  // namespace orvane::console
