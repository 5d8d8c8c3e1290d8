// The update notice (dialog 143): the program's and the latest version, the message, a box to
// turn the automatic check off, and buttons to visit the website or close. Closing gives the
// caller the new "UpdatesEnabled" (0 when the box is ticked), which it hands to the viewer thread,
// the one that changes the current settings. The message is only ever shown as text.
#pragma once
#include <windows.h>

#include <string>

namespace orvane::desktop {

inline constexpr const char* kRemindLaterCaption = "Remind Me Later";
inline constexpr const char* kCloseCaption = "Close";

// Runs the notice modally, centred over its owner, its box ticked when !updatesEnabled; returns
// whether updates stay enabled as the user closed it (updatesEnabled when it could not be shown).
bool ShowUpdateNotice(HWND owner, bool updatesEnabled, const std::string& latest, const std::string& message);

}  // namespace orvane::desktop
