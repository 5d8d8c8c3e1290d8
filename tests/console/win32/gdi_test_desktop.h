// Gives window tests a desktop that can hold windows. Under Wine without a display the default
// desktop has no graphics driver and every window creation fails; so under Wine the tests run
// on a desktop of their own, whose driver is the display's or else the display-less one. The
// setting that picks it is restored at once (a desktop keeps the driver it started with), so the
// prefix is unchanged.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>

namespace orvane::console::testing {

inline bool CanCreateWindow() {
  HWND probe = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  if (!probe) return false;
  DestroyWindow(probe);
  return true;
}

inline bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Call on the thread that creates the windows, before it has any. True when windows can be made.
inline bool EnsureWindowDesktop() {
  static const bool ready = [] {
    // The process picks its graphics driver at its first window, so there is no probing the
    // default desktop first: under Wine the tests always take a desktop of their own.
    if (!RunningUnderWine()) return CanCreateWindow();
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Drivers", 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return false;
    char previous[256] = {};
    DWORD type = 0, size = sizeof previous - 1;
    const bool hadValue =
        RegQueryValueExA(key, "Graphics", nullptr, &type, reinterpret_cast<BYTE*>(previous),
                         &size) == ERROR_SUCCESS;
    const char drivers[] = "x11,null";
    RegSetValueExA(key, "Graphics", 0, REG_SZ, reinterpret_cast<const BYTE*>(drivers),
                   sizeof drivers);
    char name[64];
    std::snprintf(name, sizeof name, "orvane-test-%lu",
                  static_cast<unsigned long>(GetCurrentProcessId()));
    HDESK desktop = CreateDesktopA(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    const bool switched = desktop && SetThreadDesktop(desktop);
    const bool ok = switched && CanCreateWindow();  // starts the desktop with the driver set above
    if (hadValue)
      RegSetValueExA(key, "Graphics", 0, type, reinterpret_cast<const BYTE*>(previous), size);
    else
      RegDeleteValueA(key, "Graphics");
    RegCloseKey(key);
    return ok;
  }();
  return ready;
}

}  // namespace orvane::console::testing
