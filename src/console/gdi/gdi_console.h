// The console that owns a top-level Win32 window: it registers the window class, creates the
// window and equips the grid with the GDI output driver and the keyboard driver. The application
// adds its own menu, timer, scroll-bar and command handling through a MessageHook that the
// window procedure calls for every message after the drivers have seen it.
//
// Threads: construction, destruction and every message run on the window thread; the console's
// output and input operations may be used from any thread (see Console).
#pragma once
#include <windows.h>

#include "console/console.h"
#include "console/gdi/gdi_output_driver.h"
#include "console/win32/keyboard_input_driver.h"

namespace orvane::console {

// Sees every message of the console window after the drivers. Returning true means the message
// is handled and the window procedure returns *result.
using MessageHook = bool (*)(void* hookData, LRESULT* result, HWND window, UINT message,
                             WPARAM wParam, LPARAM lParam);

// The window procedure of the console window class. The window's GWLP_USERDATA slot holds its
// GDICons (cleared before the window is destroyed).
LRESULT CALLBACK ConsoleWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Printed into the console when its window cannot be created (the console then has no drivers).
inline constexpr const char* kCreateWindowFailedText =
    "GDICons::GDICons() failed -> CreateWindowEx failed\n";

class GDICons : public Console {
 public:
  // name: window class name, class menu name and title. columns × rows: the grid; x, y: the
  // window's position. The fonts are measured on the screen before the window exists. instance:
  // the module that registers the class (null: this executable). menu: the window's menu (may
  // be null). show: show and update the window at once. On failure Window() is null.
  GDICons(const char* name, int columns, int rows, int x, int y, const char* fontFace,
          int fontHeight, HINSTANCE instance, HICON icon, HICON smallIcon, HMENU menu, bool show);
  ~GDICons() override;

  // Null when the window could not be created.
  GdiOutputDriver* GetGdiDriver() { return gdiDriver_; }
  KeyboardInputDriver* GetKeyboardDriver() { return keyboardDriver_; }
  void SetMessageHook(MessageHook hook) { hook_ = hook; }
  void SetHookData(void* data) { hookData_ = data; }
  MessageHook GetMessageHook() const { return hook_; }
  void* GetHookData() const { return hookData_; }
  const char* Name() const { return name_; }
  HWND Window() const { return static_cast<HWND>(Console::Window()); }

 private:
  friend LRESULT CALLBACK ConsoleWindowProc(HWND, UINT, WPARAM, LPARAM);

  GdiOutputDriver* gdiDriver_ = nullptr;           // owned
  KeyboardInputDriver* keyboardDriver_ = nullptr;  // owned
  char* name_ = nullptr;                           // owned copy
  MessageHook hook_ = nullptr;
  void* hookData_ = nullptr;      // pointer-sized, handed to the hook
  HINSTANCE instance_ = nullptr;  // the module the class is registered for
};

}  // namespace orvane::console
