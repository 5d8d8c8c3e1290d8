// The viewer's window hook: how the console window's messages reach the viewer. The console's
// window procedure calls it for every message after its own drivers, with the Viewer as hook
// data (null between file views: the hook then does nothing). It turns menu items, the close
// box, the wheel, scroll bars, window sizing and dropped files into commands for the viewer
// thread, runs the 100 ms timer tick, and brings the menu up to date before it opens.
//
// Threads: the window thread only. It talks to the viewer thread by posting commands; what it
// reads directly is listed in viewer/viewer.h.
#pragma once
#include <windows.h>

namespace orvane::viewer::win32 {

// The window timer that drives the tick, and its period.
inline constexpr UINT_PTR kTickTimerId = 1;
inline constexpr UINT kTickPeriodMs = 100;

// The message another program may post to have the window redrawn.
inline constexpr UINT kRedrawMessage = WM_USER + 2000;

// viewer: the viewer::Viewer (the console's hook data). True when the message is handled and the
// window procedure is to return *result.
bool ViewerMessageHook(void* viewer, LRESULT* result, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace orvane::viewer::win32
