// Window-state helpers of the viewer's window: topmost, transparency, centring, scroll bars,
// and the version of a shell library. Each works on any window handle and keeps no state.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "viewer/win32/window_geometry.h"

namespace orvane::viewer::win32 {

// Puts the window above all others, or back among the normal ones (asynchronously, not moved
// or sized).
void SetTopmost(HWND window, bool on);

// Makes the window see-through at alpha (0..255) or opaque again. False, and nothing changes,
// when the system has no layered windows.
bool SetTransparency(HWND window, bool on, std::uint32_t alpha);
bool TransparencyAvailable();

// Moves the window so that it is centred on its parent (or the desktop), not sized.
void CentreOnParent(HWND window);

// (major << 16) | minor of a shell library's DllGetVersion; 0 when the library or the function
// is missing or fails.
std::uint32_t ShellDllVersion(const char* library);

// Shows one of the window's bars (SB_VERT or SB_HORZ) as the viewer describes it.
void ApplyScrollBar(HWND window, int bar, const SystemScrollBar& info);

}  // namespace orvane::viewer::win32
