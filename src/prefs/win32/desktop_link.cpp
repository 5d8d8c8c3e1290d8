/*
 * Supplies interim desktop services: the integration reads as not installed and never switches,
 * the check returns an empty outcome, and a found update shows an information box.
 */
#include "prefs/win32/desktop_link.h"

namespace orvane::prefs::win32 {

bool IsShellIntegrationInstalled() { return false; }

bool SetShellIntegration(bool) { return false; }

UpdateCheckOutcome CheckForUpdatesNow() { return {}; }

void ShowUpdateNotice(HWND owner, const UpdateCheckOutcome& outcome) {
  const std::string text = "Version " + outcome.version + " is available.\n\n" + outcome.message;
  MessageBoxA(owner, text.c_str(), "Updates", MB_OK | MB_ICONINFORMATION);
}

}  // namespace orvane::prefs::win32
