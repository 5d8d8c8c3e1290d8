// Bringing the window's menu up to date before it opens: check marks for the view toggles and
// the search settings, copy and paste available or not, the rebuilt Parsers menu, and the
// search items that make sense while a search runs or while none does.
//
// Threads: the window thread, when the menu loop starts. It reads the Viewer's and the
// FileView's flags (atomics) and the settings (their heap has its own lock); the FileView is
// read under the Viewer's viewLock so that the end of a file view cannot pull it away.
#pragma once
#include <windows.h>

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::viewer::win32 {

// The position of the Parsers menu in the menu bar.
inline constexpr int kParsersMenuPosition = 4;

// selecting: the output driver holds a mouse selection; clipboardHasText: CF_TEXT is available.
void UpdateMenu(HMENU bar, viewer::Viewer& viewer, bool selecting, bool clipboardHasText);

}  // namespace orvane::viewer::win32
