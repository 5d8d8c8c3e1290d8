// The two driver families a console talks to: an output driver paints cells somewhere (a window,
// a terminal, nowhere), an input driver turns the host's messages into input bytes.
#pragma once
#include <cstdint>

namespace orvane::console {

class Console;

// The host's window, opaque to the console (an HWND on Windows; null where there is none).
using WindowHandle = void*;
// A host message and its two parameters, as a window procedure receives them.
using MessageCode = std::uint32_t;
using MessageWParam = std::uintptr_t;
using MessageLParam = std::intptr_t;

// Painting side of a console. Coordinates are absolute grid cells, inclusive, unless noted.
class OutputDriver {
 public:
  virtual ~OutputDriver() = default;
  virtual bool Attach(Console* console) = 0;
  virtual bool HandleMessage(MessageCode message, MessageWParam wParam, MessageLParam lParam) = 0;
  // A byte is about to be written with refresh on.
  virtual void OnCharWritten(unsigned char byte) = 0;
  // A string is about to be written.
  virtual void OnStringWritten(const char* text) = 0;
  // The cursor moved to (x, y) relative to the output region.
  virtual void OnCursorMoved(int x, int y) = 0;
  // Paint the dirty cells of the rectangle and clear their flags.
  virtual void Refresh(int x1, int y1, int x2, int y2) = 0;
  virtual void OnResizing() = 0;
  // The rectangle's contents were moved by (dx, dy) in the grid.
  virtual void Scroll(int dx, int dy, int x1, int y1, int x2, int y2) = 0;
  virtual void OnResized() = 0;
  // Host-specific state and options the console never uses itself.
  virtual void SaveState() = 0;
  virtual void RestoreState() = 0;
  virtual bool GetOptionFlag() = 0;
  virtual void SetOptionFlag(bool on) = 0;
  // False vetoes a resize of the grid to columns × rows.
  virtual bool CanResize(int columns, int rows) = 0;
  virtual void SetOptionValue(int value) = 0;
  // BEL was written.
  virtual void Beep() = 0;

  // The console's window, given before Attach.
  void SetWindow(WindowHandle window) { window_ = window; }
  WindowHandle Window() const { return window_; }

 protected:
  WindowHandle window_ = nullptr;
};

// Input side of a console.
class InputDriver {
 public:
  virtual ~InputDriver() = default;
  // Stores the console; false for null.
  virtual bool Attach(Console* console);
  // Turns a host message into input bytes; true when it was a message this driver consumes.
  virtual bool HandleMessage(MessageCode message, MessageWParam wParam, MessageLParam lParam);
  // Gives the driver a chance to push waiting input; called whenever the console is asked
  // whether a key is available (with the console locked).
  virtual void Poll();

  void SetWindow(WindowHandle window) { window_ = window; }
  WindowHandle Window() const { return window_; }
  Console* AttachedConsole() const { return console_; }

 protected:
  Console* console_ = nullptr;
  WindowHandle window_ = nullptr;
};

}  // namespace orvane::console
