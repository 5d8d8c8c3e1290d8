/*
 * Implements the viewer's window services on the console's Win32 window. Most calls check that the
 * handle or the GDI driver exists, then forward to Win32, to the window_state and shell_launch
 * helpers, or to the driver; with either missing they do nothing or return false. Scroll bars are
 * converted to 32-bit system bars and applied only when they differ from the last ones shown,
 * under barsLock_, and their shifts are published in atomics for the window thread. The class
 * background brush made by SetBackgroundColor is owned here and freed on destruction.
 */
#include "viewer/win32/win32_window.h"

#include "console/gdi/gdi_console.h"
#include "viewer/win32/file_dialogs.h"
#include "viewer/win32/notice_dialog.h"
#include "viewer/win32/shell_launch.h"
#include "viewer/win32/window_state.h"

namespace orvane::viewer::win32 {

Win32Window::Win32Window(console::GDICons& console) : console_(console), window_(console.Window()) {}

// Before the owned brush is deleted, the class brush is set back to the stock black brush, so a
// window that still exists never refers to a deleted brush. Stock objects need no DeleteObject.
Win32Window::~Win32Window() {
  if (background_) {
    if (window_ && IsWindow(window_))
      SetClassLongPtrA(window_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetStockObject(BLACK_BRUSH)));
    DeleteObject(background_);
  }
}

// This may be null, so each forwarding method below checks it before use.
console::GdiOutputDriver* Win32Window::Driver() const { return console_.GetGdiDriver(); }

void Win32Window::SetTitle(const std::string& title) {
  if (window_) SetWindowTextA(window_, title.c_str());
}

void Win32Window::SetScrollBars(const ScrollBarInfo& vertical, const ScrollBarInfo& horizontal) {
  if (!window_) return;
  const SystemScrollBar v = ToSystemScrollBar(vertical);
  const SystemScrollBar h = ToSystemScrollBar(horizontal);
  std::lock_guard<std::mutex> hold(barsLock_);
  // The loop asks after every pass; the window is touched only when something changed.
  if (barsShown_ && v == lastVertical_ && h == lastHorizontal_) return;
  // The shifts are stored before the bars are applied. The window thread therefore does not pair a
  // newly applied range with the old shift when it scales a thumb drag.
  verticalShift_ = v.shift;
  horizontalShift_ = h.shift;
  // On the first call both bars are applied. After that only a bar that changed is applied: a
  // vertical position moving from 10 to 11 leaves the horizontal bar untouched.
  if (!barsShown_ || !(v == lastVertical_)) ApplyScrollBar(window_, SB_VERT, v);
  if (!barsShown_ || !(h == lastHorizontal_)) ApplyScrollBar(window_, SB_HORZ, h);
  lastVertical_ = v;
  lastHorizontal_ = h;
  barsShown_ = true;
}

void Win32Window::SetTopmost(bool on) {
  if (window_) win32::SetTopmost(window_, on);
}

bool Win32Window::SetTransparency(bool on, std::uint32_t alpha) {
  return window_ && win32::SetTransparency(window_, on, alpha);
}

bool Win32Window::IsMaximized() { return window_ && IsZoomed(window_); }

bool Win32Window::GetWindowRect(WindowRect* rect) {
  RECT r = {};
  if (!window_ || !::GetWindowRect(window_, &r)) return false;
  *rect = WindowRect{r.left, r.top, r.right, r.bottom};
  return true;
}

void Win32Window::ShowNormal(int showCommand) {
  if (window_) ShowWindow(window_, showCommand);
}

void Win32Window::ShowMaximized() {
  if (window_) ShowWindow(window_, SW_SHOWMAXIMIZED);
}

void Win32Window::SetBackgroundColor(engine::ColorRef color) {
  if (!window_) return;
  // The new brush is put on the class before the old one is deleted, so the class never holds a
  // deleted brush. When CreateSolidBrush fails, the previous colour stays.
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(color));
  if (!brush) return;
  SetClassLongPtrA(window_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush));
  if (background_) DeleteObject(background_);
  background_ = brush;
  // The whole client area is invalidated with erase, so areas the grid does not cover repaint in
  // the new colour.
  InvalidateRect(window_, nullptr, TRUE);
}

void Win32Window::SetFont(const std::string& name, int size) {
  if (auto* driver = Driver()) driver->SetFont(name.c_str(), size);
}

void Win32Window::FitWindow() {
  if (auto* driver = Driver()) driver->FitWindow();
}

void Win32Window::SetWideMode(bool on) {
  if (auto* driver = Driver()) driver->SetWideMode(on);
}

bool Win32Window::GetWideMode() {
  auto* driver = Driver();
  return driver && driver->GetWideMode();
}

void Win32Window::SetExtraColumn(bool on) {
  if (auto* driver = Driver()) driver->SetExtraColumn(on);
}

void Win32Window::SetExtraRow(bool on) {
  if (auto* driver = Driver()) driver->SetExtraRow(on);
}

void Win32Window::SendCopy() {
  if (auto* driver = Driver()) driver->SendCopy();
}

void Win32Window::SendPaste() {
  if (auto* driver = Driver()) driver->SendPaste();
}

bool Win32Window::ChooseFile(const std::string& title, std::string* name) {
  return win32::ChooseFile(window_, name, title);
}

void Win32Window::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
  UINT flags = MB_OK;
  switch (icon) {
    case MessageIcon::kError: flags |= MB_ICONERROR; break;
    case MessageIcon::kWarning: flags |= MB_ICONWARNING; break;
    case MessageIcon::kInformation: flags |= MB_ICONINFORMATION; break;
  }
  MessageBoxA(window_, text.c_str(), caption.c_str(), flags);
}

bool Win32Window::ShowTailingNotice(const std::string& text, bool checked) {
  return win32::ShowTailingNotice(window_, text, checked);
}

void Win32Window::ShowUpdateNotice(const viewer::CommandPayload&) {
  // The program's window (with the update checker) shows the notice.
}

int Win32Window::LaunchEditor(const std::string& program, const std::string& parameters) {
  return ShellOpen(window_, program, parameters);
}

bool Win32Window::LaunchNewWindow(const std::string& commandLine) {
  return win32::LaunchNewWindow(window_, commandLine);
}

// The message is posted, not sent, so the viewer thread does not wait for the window thread, whose
// message loop ends on this message.
void Win32Window::FileViewEnded() {
  if (window_) PostMessageA(window_, kFileViewEndedMessage, 0, 0);
}

}  // namespace orvane::viewer::win32
