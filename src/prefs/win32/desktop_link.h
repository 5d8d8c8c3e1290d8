// The desktop services the preferences dialog uses: the shell integration switch and the update
// check. Until the desktop module provides them these are interim versions: the integration
// reads as not installed and cannot be switched, and the check reports that no update is
// available (as a failed download does).
#pragma once
#include <windows.h>

#include <string>

namespace orvane::prefs::win32 {

bool IsShellIntegrationInstalled();
// True when the integration was installed (on) or removed (off).
bool SetShellIntegration(bool on);

struct UpdateCheckOutcome {
  bool found = false;
  std::string version;
  std::string message;
};
// Runs the update check now, in the foreground, whatever the settings say.
UpdateCheckOutcome CheckForUpdatesNow();
// The notice of a found update, owned by owner.
void ShowUpdateNotice(HWND owner, const UpdateCheckOutcome& outcome);

}  // namespace orvane::prefs::win32
