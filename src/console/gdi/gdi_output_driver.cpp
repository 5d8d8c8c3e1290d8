// The GDI output driver's life cycle and its window messages: painting on WM_PAINT, mouse
// selection, copy to and paste from the clipboard.
#include "console/gdi/gdi_output_driver.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace orvane::console {

namespace {

// At most one paste runs in the process at a time; a second one started meanwhile is ignored.
std::atomic<bool> gPasteRunning{false};

bool ModifierHeld(MessageWParam wParam) { return (wParam & (MK_SHIFT | MK_CONTROL)) != 0; }

// Puts a NUL-terminated copy of the bytes on the clipboard (which the caller has open).
void PutClipboardData(UINT format, const void* data, std::size_t bytes) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return;
  void* target = GlobalLock(memory);
  if (!target) {
    GlobalFree(memory);
    return;
  }
  std::memcpy(target, data, bytes);
  GlobalUnlock(memory);
  if (!SetClipboardData(format, memory)) GlobalFree(memory);
}

}  // namespace

GdiOutputDriver::GdiOutputDriver() { SetName(kDriverName); }

GdiOutputDriver::~GdiOutputDriver() {
  // A paste waiting for room in the queue must not outlive the console it pushes into.
  pasteStop_ = true;
  if (pasteThread_) {
    WaitForSingleObject(pasteThread_, INFINITE);
    CloseHandle(pasteThread_);
  }
  if (normalFont_) DeleteObject(normalFont_);
  if (underlinedFont_) DeleteObject(underlinedFont_);
}

bool GdiOutputDriver::Attach(Console* console) {
  if (!console) return false;
  console_ = console;
  if (fontFace_[0] == '\0') SetFont(kDefaultFace, kDefaultHeight);
  FitWindow();
  return true;
}

bool GdiOutputDriver::CanResize(int, int) { return true; }

void GdiOutputDriver::Repaint() { InvalidateRect(GetWindow(), nullptr, FALSE); }

bool GdiOutputDriver::HandleMessage(MessageCode message, MessageWParam wParam,
                                    MessageLParam lParam) {
  if (!console_) return false;
  HWND window = GetWindow();
  switch (message) {
    case WM_SIZE: {
      // The capture stays: it may belong to the frame's sizing loop.
      ScopedConsoleLock hold(console_->Lock());
      selecting_ = false;
      return false;
    }
    case WM_PAINT: {
      if (!enabled_) {
        // Nothing is drawn, but the region is validated so that WM_PAINT does not repeat.
        ValidateRect(window, nullptr);
        return true;
      }
      if (!GetUpdateRect(window, nullptr, FALSE)) return true;
      ScopedConsoleLock hold(console_->Lock());
      HDC saved = paintDc_;
      PAINTSTRUCT ps;
      paintDc_ = BeginPaint(window, &ps);
      console_->RedrawAll();
      EndPaint(window, &ps);
      paintDc_ = saved;
      return true;
    }
    case WM_SHOWWINDOW:
      FitWindow();
      console_->RedrawAll();
      return true;
    case WM_CHAR:
      if (selecting_) {
        const bool copy = wParam == 0x0D || wParam == 0x0A || wParam == 0x03;
        EndSelection(copy);
      }
      return false;  // the keyboard driver still sees the character
    case WM_MOUSEMOVE: {
      if (!(wParam & MK_LBUTTON) || !enabled_) return false;
      ScopedConsoleLock hold(console_->Lock());
      ClampSelection();
      MarkSelectionDirty();
      SetCurrentFromMouse(lParam);
      MarkSelectionDirty();
      if (selecting_) Repaint();
      return false;
    }
    case WM_LBUTTONDOWN: {
      if (!enabled_) return false;
      SetCapture(window);
      ScopedConsoleLock hold(console_->Lock());
      selecting_ = true;
      lineWrap_ = ModifierHeld(wParam);
      MarkSelectionDirty();
      SetCurrentFromMouse(lParam);
      anchorX_ = currentX_;
      anchorY_ = currentY_;
      MarkSelectionDirty();
      Repaint();
      return false;
    }
    case WM_LBUTTONUP: {
      {
        ScopedConsoleLock hold(console_->Lock());
        MarkSelectionDirty();
      }
      Repaint();
      ReleaseCapture();
      return false;
    }
    case WM_RBUTTONUP:
      if (selecting_)
        EndSelection(true);
      else if (ModifierHeld(wParam))
        StartPaste();
      return false;
    case WM_PASTE:
      StartPaste();
      return false;
    default:
      return false;
  }
}

// --- selection

void GdiOutputDriver::ClampSelection() {
  const int w = console_->Width();
  const int h = console_->Height();
  anchorX_ = std::clamp(anchorX_, 0, w - 1);
  currentX_ = std::clamp(currentX_, 0, w - 1);
  anchorY_ = std::clamp(anchorY_, 0, h - 1);
  currentY_ = std::clamp(currentY_, 0, h - 1);
}

int GdiOutputDriver::CurrentSelectionRects(CellRect out[3]) {
  // The grid may have been resized since the corners were set.
  ClampSelection();
  return SelectionRects(lineWrap_, anchorX_, anchorY_, currentX_, currentY_, console_->Width(),
                        out);
}

void GdiOutputDriver::MarkSelectionDirty() {
  CellRect rects[3];
  const int n = CurrentSelectionRects(rects);
  for (int i = 0; i < n; ++i)
    for (int y = rects[i].y1; y <= rects[i].y2; ++y)
      for (int x = rects[i].x1; x <= rects[i].x2; ++x) console_->CellAt(x, y)->dirty = 1;
}

void GdiOutputDriver::InvertSelection() {
  CellRect rects[3];
  const int n = CurrentSelectionRects(rects);
  for (int i = 0; i < n; ++i) {
    for (int y = rects[i].y1; y <= rects[i].y2; ++y) {
      for (int x = rects[i].x1; x <= rects[i].x2; ++x) {
        CellColors& c = console_->CellAt(x, y)->colors;
        c.foreground = 0xFFFFFF - c.foreground;
        c.background = 0xFFFFFF - c.background;
      }
    }
  }
}

void GdiOutputDriver::SetCurrentFromMouse(MessageLParam lParam) {
  // Client coordinates are signed (a captured mouse may be left of or above the window).
  currentX_ = GET_X_LPARAM(lParam) / cellWidth_;
  currentY_ = GET_Y_LPARAM(lParam) / cellHeight_;
  ClampSelection();
}

void GdiOutputDriver::EndSelection(bool copy) {
  if (copy) CopySelection();
  ReleaseCapture();
  {
    ScopedConsoleLock hold(console_->Lock());
    selecting_ = false;
  }
  Repaint();
}

// --- clipboard

bool GdiOutputDriver::CopySelection() {
  if (!OpenClipboard(GetWindow())) return false;
  EmptyClipboard();
  std::string text;
  std::wstring wide;
  {
    ScopedConsoleLock hold(console_->Lock());
    ClampSelection();
    text = SelectionText(*console_, lineWrap_, anchorX_, anchorY_, currentX_, currentY_);
    if (wideMode_)
      wide = SelectionWideText(*console_, lineWrap_, anchorX_, anchorY_, currentX_, currentY_);
  }
  PutClipboardData(CF_TEXT, text.c_str(), text.size() + 1);
  // Wide cells hold UTF-16 text that the byte copy cannot carry; other readers get it whole.
  if (wideMode_)
    PutClipboardData(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  CloseClipboard();
  return true;
}

void GdiOutputDriver::SendCopy() {
  if (selecting_) SendMessageA(GetWindow(), WM_RBUTTONUP, 0, 0);
}

void GdiOutputDriver::SendPaste() { SendMessageA(GetWindow(), WM_PASTE, 0, 0); }

void GdiOutputDriver::StartPaste() {
  if (pasteThread_) {
    if (WaitForSingleObject(pasteThread_, 0) != WAIT_OBJECT_0) return;  // still running
    CloseHandle(pasteThread_);
    pasteThread_ = nullptr;
  }
  pasteStop_ = false;
  pasteThread_ = CreateThread(nullptr, 4096, PasteThread, this, 0, nullptr);
}

DWORD WINAPI GdiOutputDriver::PasteThread(LPVOID argument) {
  auto* driver = static_cast<GdiOutputDriver*>(argument);
  if (gPasteRunning.load() || !IsClipboardFormatAvailable(CF_TEXT)) return 0;
  if (!OpenClipboard(driver->GetWindow())) return 0;
  bool idle = false;
  if (!gPasteRunning.compare_exchange_strong(idle, true)) {
    CloseClipboard();
    return 0;
  }
  std::string text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
      text.assign(bytes, strnlen(bytes, GlobalSize(data)));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  PushPastedText(*driver->console_, text.c_str(), driver->pasteStop_);
  gPasteRunning = false;
  return 0;
}

}  // namespace orvane::console
