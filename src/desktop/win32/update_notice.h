// The update notice (dialog 143): the program's and the latest version, the message, a box to
// turn the automatic check off, and buttons to visit the website or close. Closing stores
// "UpdatesEnabled" (0 when the box is ticked) in the viewer's current settings. The message is
// only ever shown as text.
#pragma once
#include <windows.h>

#include <string>

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::desktop {

inline constexpr const char* kRemindLaterCaption = "Remind Me Later";
inline constexpr const char* kCloseCaption = "Close";

// Runs the notice modally, centred over its owner.
void ShowUpdateNotice(HWND owner, viewer::Viewer& viewer, const std::string& latest, const std::string& message);

}  // namespace orvane::desktop
