// The window services of the Windows program: what the viewer asks of its window, done with
// Win32 on the console window (a GDICons) and its GDI output driver.
//
// Threads: the viewer thread calls the services; calls that change the window (title, show,
// size, position) are sent to the window thread by the system and wait for it, so the viewer
// thread never calls them while holding the console lock. The window thread reads the scroll
// shifts (atomics) when the user drags a thumb. lastBars_ is guarded by barsLock_ (a leaf lock).
#pragma once
#include <windows.h>

#include <atomic>
#include <mutex>

#include "viewer/win32/window_geometry.h"
#include "viewer/window_services.h"

namespace orvane::console {
class GDICons;
class GdiOutputDriver;
}  // namespace orvane::console

namespace orvane::viewer::win32 {

// Posted to the window when a file view has ended; the window's message loop ends on it.
inline constexpr UINT kFileViewEndedMessage = WM_USER + 1;

class Win32Window : public WindowServices {
 public:
  explicit Win32Window(console::GDICons& console);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  HWND Handle() const { return window_; }
  // The scaling of the bars as last shown (a thumb position times 2^shift is a line/column).
  unsigned VerticalShift() const { return verticalShift_.load(); }
  unsigned HorizontalShift() const { return horizontalShift_.load(); }

  void SetTitle(const std::string& title) override;
  void SetScrollBars(const ScrollBarInfo& vertical, const ScrollBarInfo& horizontal) override;

  void SetTopmost(bool on) override;
  bool SetTransparency(bool on, std::uint32_t alpha) override;
  bool IsMaximized() override;
  bool GetWindowRect(WindowRect* rect) override;
  void ShowNormal(int showCommand) override;
  void ShowMaximized() override;
  void SetBackgroundColor(engine::ColorRef color) override;
  void SetFont(const std::string& name, int size) override;
  void FitWindow() override;

  void SetWideMode(bool on) override;
  bool GetWideMode() override;
  void SetExtraColumn(bool on) override;
  void SetExtraRow(bool on) override;
  void SendCopy() override;
  void SendPaste() override;

  bool ChooseFile(const std::string& title, std::string* name) override;
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
  bool ShowTailingNotice(const std::string& text, bool checked) override;
  void ShowUpdateNotice(const viewer::CommandPayload& record) override;
  // Help > About, on the window thread; the program's window shows its About box.
  virtual void ShowAbout() {}

  int LaunchEditor(const std::string& program, const std::string& parameters) override;
  bool LaunchNewWindow(const std::string& commandLine) override;

  void FileViewEnded() override;

 private:
  console::GdiOutputDriver* Driver() const;

  console::GDICons& console_;
  HWND window_ = nullptr;
  HBRUSH background_ = nullptr;  // the class background brush we made (viewer thread)
  std::atomic<unsigned> verticalShift_{0};
  std::atomic<unsigned> horizontalShift_{0};
  std::mutex barsLock_;
  bool barsShown_ = false;  // guarded by barsLock_
  SystemScrollBar lastVertical_, lastHorizontal_;  // guarded by barsLock_
};

}  // namespace orvane::viewer::win32
