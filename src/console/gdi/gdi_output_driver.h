// The output driver that paints a console grid into its Win32 window with GDI text calls. It
// draws dirty cells in runs of equal colours, moves window pixels when the grid scrolls, shows a
// blinking cursor bar, and implements mouse selection with copy to and paste from the clipboard.
//
// Threads: the window thread runs HandleMessage (painting on WM_PAINT, mouse selection,
// clipboard) and the timer's DrawCursor; the thread that writes the console reaches Refresh and
// Scroll through it and draws with GetDC on the same window. Both paint only while holding the
// console lock; paintDc_ is set only inside that lock, by the window thread, so no other thread
// ever draws with it. The paste thread touches only the console's input queue.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "console/gdi/gdi_selection.h"
#include "console/null_output_driver.h"

namespace orvane::console {

class GdiOutputDriver : public NullOutputDriver {
 public:
  GdiOutputDriver();
  ~GdiOutputDriver() override;
  GdiOutputDriver(const GdiOutputDriver&) = delete;
  GdiOutputDriver& operator=(const GdiOutputDriver&) = delete;

  // --- console driver operations
  // Stores the console; picks "Courier New" 16 when no font was set yet; fits the window.
  bool Attach(Console* console) override;
  // Painting, window sizing, mouse selection, copy and paste. Only WM_PAINT and WM_SHOWWINDOW
  // report handled.
  bool HandleMessage(MessageCode message, MessageWParam wParam, MessageLParam lParam) override;
  // Paints the dirty cells of the rectangle (absolute, inclusive) and clears their flags.
  void Refresh(int x1, int y1, int x2, int y2) override;
  // Moves window pixels after the grid moved the rectangle's contents by (dx, dy) cells.
  void Scroll(int dx, int dy, int x1, int y1, int x2, int y2) override;
  bool CanResize(int columns, int rows) override;

  // --- for the application
  // Creates the normal and underlined fonts for the face and pixel height and measures the cell.
  void SetFont(const char* face, int height);
  // Sizes the window's outer frame so that its client area holds the grid exactly (plus the
  // extra column and row when set). Also clears a topmost state.
  void FitWindow();
  // Redraws the cell under the cursor and, during every other blink period, the cursor bar.
  void DrawCursor();
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  int LineHeight() const { return lineHeight_; }
  const char* FontFace() const { return fontFace_; }
  bool IsSelecting() const { return selecting_; }
  // Wide mode draws cells as UTF-16 units; otherwise each cell's low byte is drawn.
  void SetWideMode(bool on) { wideMode_ = on; }
  bool GetWideMode() const { return wideMode_; }
  void SetExtraColumn(bool on) { extraColumn_ = on; }
  void SetExtraRow(bool on) { extraRow_ = on; }
  // Copies and ends an active selection (through the window thread).
  void SendCopy();
  // Pastes the clipboard's text into the input queue (through the window thread).
  void SendPaste();
  HWND GetWindow() const { return static_cast<HWND>(window_); }
  // Painting and mouse selection are handled only while enabled (the default).
  void SetEnabled(bool on) { enabled_ = on; }
  bool IsEnabled() const { return enabled_; }

  static constexpr const char* kDriverName = "Tessera Win32 GDI Output Driver";
  static constexpr const char* kDefaultFace = "Courier New";
  static constexpr int kDefaultHeight = 16;
  static constexpr int kFaceCapacity = 32;

 private:
  // A run of equal-coloured cells of one row being gathered by the painter.
  struct Run {
    int start = 0;
    int length = 0;
    CellColors colors;
  };

  // The paint DC while the window thread paints, else a window DC (obtained = true: release it).
  HDC AcquireDc(bool* obtained);
  void ReleaseAcquiredDc(HDC dc, bool obtained);
  // Asks the window to repaint its whole client area (no erase).
  void Repaint();
  void EnsureRunBuffer(int width);
  void AppendToRun(Run& run, std::uint16_t character);
  void DrawRun(HDC dc, int y, const Run& run);
  void PaintRow(HDC dc, int y, int x1, int x2);
  // Wide mode: draws the character whose (left) cell is x with the marks it carries, clipped to
  // its `cells` cells (2: a two-cell character), so that marks the font gives an advance of
  // their own never move the cells after it.
  void DrawCluster(HDC dc, int y, int x, int cells);
  void DrawCursorOn(HDC dc);
  // Selection helpers; the caller holds the console lock.
  void ClampSelection();
  int CurrentSelectionRects(CellRect out[3]);
  void InvertSelection();
  void MarkSelectionDirty();
  void SetCurrentFromMouse(MessageLParam lParam);
  // Ends the selection: releases the mouse, copies first when asked, repaints.
  void EndSelection(bool copy);
  bool CopySelection();
  void StartPaste();
  static DWORD WINAPI PasteThread(LPVOID driver);
  HFONT MakeFont(HDC dc, const char* face, int height, bool underline);

  bool wideMode_ = false;
  int cellWidth_ = 8;
  int cellHeight_ = 16;
  int lineHeight_ = 16;
  char fontFace_[kFaceCapacity + 1] = {};
  int blinkPeriod_ = 250;  // ms
  HDC paintDc_ = nullptr;  // the WM_PAINT DC while the window thread paints (console locked)
  TEXTMETRICA metrics_ = {};
  HFONT normalFont_ = nullptr;
  HFONT underlinedFont_ = nullptr;
  bool enabled_ = true;
  // Mouse selection, written by the window thread under the console lock.
  bool selecting_ = false;
  bool lineWrap_ = false;
  int anchorX_ = 0, anchorY_ = 0, currentX_ = 0, currentY_ = 0;  // absolute cells
  bool extraColumn_ = false;
  bool extraRow_ = false;
  // Run buffers, grown (never shrunk) to hold a full row (2 × width + 4 bytes wide, width + 2
  // bytes narrow); used under the console lock.
  std::vector<WCHAR> wideBuffer_;
  std::vector<char> narrowBuffer_;
  // The running paste thread (window thread starts it; the destructor stops and joins it).
  HANDLE pasteThread_ = nullptr;
  std::atomic<bool> pasteStop_{false};
};

}  // namespace orvane::console
