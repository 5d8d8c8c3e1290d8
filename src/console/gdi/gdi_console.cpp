// The console window: class registration, window creation and destruction, and the window
// procedure that routes messages to the drivers and the application's hook.
#include "console/gdi/gdi_console.h"

#include <cstring>

namespace orvane::console {

GDICons::GDICons(const char* name, int columns, int rows, int x, int y, const char* fontFace,
                 int fontHeight, HINSTANCE instance, HICON icon, HICON smallIcon, HMENU menu,
                 bool show)
    : Console(nullptr, columns, rows) {
  if (!name) name = "";
  const std::size_t length = std::strlen(name);
  name_ = new char[length + 1];
  std::memcpy(name_, name, length + 1);
  gdiDriver_ = new GdiOutputDriver;
  keyboardDriver_ = new KeyboardInputDriver;
  gdiDriver_->SetFont(fontFace, fontHeight);  // on the screen: there is no window yet

  // One module handle for registering, creating and unregistering, so the class goes away
  // with the window and a later console can register it again.
  instance_ = instance ? instance : GetModuleHandleA(nullptr);
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = 0;
  wc.lpfnWndProc = ConsoleWindowProc;
  wc.hInstance = instance_;
  wc.hIcon = icon;
  wc.hIconSm = smallIcon;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszMenuName = name_;
  wc.lpszClassName = name_;
  RegisterClassExA(&wc);

  HWND window =
      CreateWindowExA(0, name_, name_, WS_OVERLAPPEDWINDOW, x, y, columns * gdiDriver_->CellWidth(),
                      rows * gdiDriver_->CellHeight(), nullptr, menu, instance_, nullptr);
  if (!window) {
    delete gdiDriver_;
    delete keyboardDriver_;
    gdiDriver_ = nullptr;
    keyboardDriver_ = nullptr;
    Printf("%s", kCreateWindowFailedText);
    return;
  }
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindow(window);
  if (show) {
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
  }
  SetOutputDriver(gdiDriver_);
  SetInputDriver(keyboardDriver_);
  gdiDriver_->FitWindow();
}

GDICons::~GDICons() {
  if (gdiDriver_) {
    HWND window = Window();
    // Later messages (those DestroyWindow sends included) no longer reach the console.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    delete gdiDriver_;
    delete keyboardDriver_;
    gdiDriver_ = nullptr;
    keyboardDriver_ = nullptr;
    DestroyWindow(window);
    SetWindow(nullptr);
  }
  UnregisterClassA(name_, instance_);
  delete[] name_;
}

LRESULT CALLBACK ConsoleWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* console = reinterpret_cast<GDICons*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == WM_ERASEBKGND) return DefWindowProcA(window, message, wParam, lParam);
  if (console) {
    const bool handled = console->RouteMessage(message, wParam, lParam);
    if (MessageHook hook = console->hook_) {
      LRESULT result = 0;
      if (hook(console->hookData_, &result, window, message, wParam, lParam)) return result;
    }
    // Painting is the drivers' business: it never falls through to the default procedure.
    if (message == WM_PAINT || message == WM_SHOWWINDOW) return handled ? 0 : 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace orvane::console
