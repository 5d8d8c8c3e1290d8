// Everything the viewer asks of the window that shows it: title, scroll bars, window state,
// dialogs, launching other programs, and the modes of the console's output driver. The Windows
// window implements it with Win32, the terminal program with what a terminal has; tests use a
// recording fake. No viewer file includes a window or terminal header.
//
// Threads: called on the viewer thread, except where a front end calls its own implementation.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/cell_colors.h"

namespace orvane::viewer {
struct CommandPayload;
}

namespace orvane::viewer {

// One scroll bar: disabled, or a range minimum..maximum with a page and a position (all in
// lines or columns, 1-based as the viewer counts them). The window scales ranges it cannot hold.
struct ScrollBarInfo {
  bool enabled = false;
  std::uint64_t minimum = 1;
  std::uint64_t maximum = 1;
  std::uint64_t page = 1;
  std::uint64_t position = 1;
  friend bool operator==(const ScrollBarInfo&, const ScrollBarInfo&) = default;
};

// A window rectangle in screen pixels (right and bottom exclusive, as the system's own).
struct WindowRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

enum class MessageIcon { kError, kWarning, kInformation };

class WindowServices {
 public:
  virtual ~WindowServices() = default;

  // --- title and scroll bars
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetScrollBars(const ScrollBarInfo& vertical, const ScrollBarInfo& horizontal) = 0;

  // --- window state
  virtual void SetTopmost(bool on) = 0;
  // False when the system offers no transparent windows (nothing changes then).
  virtual bool SetTransparency(bool on, std::uint32_t alpha) = 0;
  virtual bool IsMaximized() = 0;
  // The window's outer rectangle in screen pixels; false when there is none.
  virtual bool GetWindowRect(WindowRect* rect) = 0;
  // Shows the window with the start-up show state, or maximized.
  virtual void ShowNormal(int showCommand) = 0;
  virtual void ShowMaximized() = 0;
  // Colour of window areas the grid does not cover.
  virtual void SetBackgroundColor(engine::ColorRef color) = 0;
  virtual void SetFont(const std::string& name, int size) = 0;
  // Makes the window exactly as large as the grid.
  virtual void FitWindow() = 0;

  // --- the output driver's modes
  virtual void SetWideMode(bool on) = 0;  // cells hold UTF-16 units instead of byte characters
  virtual bool GetWideMode() = 0;
  virtual void SetExtraColumn(bool on) = 0;
  virtual void SetExtraRow(bool on) = 0;
  virtual void SendCopy() = 0;
  virtual void SendPaste() = 0;

  // --- dialogs
  // Asks for a file to open; false when the user cancelled (name unchanged).
  virtual bool ChooseFile(const std::string& title, std::string* name) = 0;
  virtual void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
  // The tailing notice with its "do not show again" box starting as `checked`; returns the box.
  virtual bool ShowTailingNotice(const std::string& text, bool checked) = 0;
  virtual void ShowUpdateNotice(const viewer::CommandPayload& record) = 0;
  // Starts the automatic update check of a file view (its fifth loop pass); a front end that
  // does not check for updates does nothing.
  virtual void StartUpdateCheck() {}

  // --- other programs
  // Starts the editor through the shell with the parameters; returns the shell's result code
  // (above 32 is success, else one of the shell's error numbers).
  virtual int LaunchEditor(const std::string& program, const std::string& parameters) = 0;
  // Shows the file (with its options) in another window of the program.
  virtual bool LaunchNewWindow(const std::string& commandLine) = 0;

  // --- a menu drawn in the grid (viewer thread; front ends with a menu bar of their own ignore it)
  // Opens the menu bar: at its first menu for column < 0 (the key F10), else at the title under
  // that column of the top row (a click). Runs until the bar is closed.
  virtual void OpenMenu(int column) { (void)column; }

  // --- file view life
  // The file view has ended (its thread is about to return); the front end ends its loop.
  virtual void FileViewEnded() = 0;
};

}  // namespace orvane::viewer
