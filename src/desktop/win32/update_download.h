// The Windows side of the update checker: the download through the system's internet library
// (loaded at run time), the first-time question, and CheckForUpdates with that host.
#pragma once
#include <string>

#include "desktop/update_check.h"

namespace orvane::desktop {

// A test seam: when this environment variable holds an address on the loopback interface
// ("http://127.0.0.1:" or "http://localhost:"), the check fetches that address in place of the
// website's file. Other values are ignored, so the check never goes elsewhere by accident.
inline constexpr const char* kUpdateTestAddressVariable = "ORVANE_UPDATE_TEST_ADDRESS";

inline constexpr const char* kConsentCaption = "Auto-Notification of Updates";
inline constexpr const char* kConsentText =
    "Orvane is about to check to see if an update is available. This only\ninvolves downloading a small text file "
    "from the Orvane website.\n\nDo you want to want to allow this? Clicking 'No' will disable this feature.";

// Downloads the address with wininet.dll: false (text empty) when the library, a function or
// the address is missing, or the text grows beyond kUpdateFileLimit.
bool DownloadText(const std::string& address, std::string* text);

// The host the Windows program checks with (process-wide, stateless).
UpdateHost& WindowsUpdateHost();

// The check as the viewer (automatic: force false, in the background) and "Check Now" (force,
// in the foreground) start it.
bool CheckForUpdates(viewer::Viewer& viewer, bool force, bool inBackground, bool* found = nullptr,
                     UpdateInfo* info = nullptr);

}  // namespace orvane::desktop
