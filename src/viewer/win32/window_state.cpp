/*
 * Stateless Win32 helpers for the viewer's window: topmost, layered transparency, centring, shell
 * library versions and scroll-bar display. SetLayeredWindowAttributes is looked up by name in the
 * loaded user32 at each call. A system without it reports transparency as unavailable, and nothing
 * is changed.
 */
#include "viewer/win32/window_state.h"

#include <shlwapi.h>

namespace orvane::viewer::win32 {

namespace {

using SetLayeredAttributesFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

SetLayeredAttributesFn LayeredAttributes() {
  // GetModuleHandleA takes no reference on the module, so there is nothing to free afterwards.
  HMODULE user32 = GetModuleHandleA("user32.dll");
  if (!user32) return nullptr;
  return reinterpret_cast<SetLayeredAttributesFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")));
}

}  // namespace

void SetTopmost(HWND window, bool on) {
  SetWindowPos(window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_ASYNCWINDOWPOS | SWP_NOMOVE | SWP_NOSIZE);
}

bool SetTransparency(HWND window, bool on, std::uint32_t alpha) {
  SetLayeredAttributesFn setAttributes = LayeredAttributes();
  if (!setAttributes) return false;
  LONG_PTR style = GetWindowLongPtrA(window, GWL_EXSTYLE);
  // Clearing WS_EX_LAYERED makes the window opaque again. The alpha is set only when transparency
  // is on, and is capped at 255, so 300 becomes 255.
  style = on ? (style | WS_EX_LAYERED) : (style & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
  SetWindowLongPtrA(window, GWL_EXSTYLE, style);
  if (on) setAttributes(window, 0, static_cast<BYTE>(alpha > 255 ? 255 : alpha), LWA_ALPHA);
  return true;
}

bool TransparencyAvailable() { return LayeredAttributes() != nullptr; }

void CentreOnParent(HWND window) {
  HWND reference = GetParent(window);
  if (!reference) reference = GetDesktopWindow();
  RECT outer = {}, client = {};
  GetWindowRect(reference, &outer);
  GetClientRect(window, &client);
  // These values centre a box of the window's client size within the reference's outer rectangle.
  // A client 400 wide on a reference spanning 100..900 gets x = (100 + 900 - 400) / 2 = 300.
  const int x = (outer.left + outer.right - (client.right - client.left)) / 2;
  const int y = (outer.top + outer.bottom - (client.bottom - client.top)) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

std::uint32_t ShellDllVersion(const char* library) {
  // The library is loaded and freed on each call. It returns 0 when it cannot be loaded, lacks
  // DllGetVersion, or the call fails.
  HMODULE module = LoadLibraryA(library);
  if (!module) return 0;
  std::uint32_t version = 0;
  auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllGetVersion")));
  if (getVersion) {
    DLLVERSIONINFO info = {};
    info.cbSize = sizeof(info);
    if (SUCCEEDED(getVersion(&info)))
      version = (static_cast<std::uint32_t>(info.dwMajorVersion) << 16) | (info.dwMinorVersion & 0xFFFF);
  }
  FreeLibrary(module);
  return version;
}

void ApplyScrollBar(HWND window, int bar, const SystemScrollBar& info) {
  // The bar is always shown before it is enabled or disabled, so a disabled bar appears greyed out
  // rather than disappearing.
  ShowScrollBar(window, bar, TRUE);
  if (!info.enabled) {
    EnableScrollBar(window, bar, ESB_DISABLE_BOTH);
    return;
  }
  EnableScrollBar(window, bar, ESB_ENABLE_BOTH);
  SCROLLINFO si = {};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = info.minimum;
  si.nMax = info.maximum;
  si.nPage = info.page;
  si.nPos = info.position;
  SetScrollInfo(window, bar, &si, TRUE);
}

}  // namespace orvane::viewer::win32
