// The About box (dialog 111): the picture, the credits and the instruction path, with the
// addresses as clickable links where the system's common controls offer the link control.
// Runs modally on the window thread.
#pragma once
#include <windows.h>

namespace orvane::desktop {

void ShowAboutBox(HWND owner);

}  // namespace orvane::desktop
