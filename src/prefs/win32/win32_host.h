// The preferences' system services done with Win32: the fixed-pitch font list, the colour,
// folder and program choosers, message boxes, shell integration and update check (the desktop
// module's) and opening the donation address.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "prefs/picker_host.h"

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::prefs::win32 {

// The fixed-pitch fonts of the OEM and ANSI character sets that dc offers (on the NT family;
// elsewhere a fixed list), no name beginning with '@', no name twice.
std::vector<std::string> FixedPitchFontList(HDC dc);

// The services part of the dialog's host; the dialog adds how its windows show the model.
class Win32ServicesHost : public PickerHost {
 public:
  std::vector<std::string> FixedPitchFonts() override;
  bool TransparencyAvailable() override;
  bool CompressionAvailable() override;
  void PickColor(std::uint32_t* color, std::uint8_t custom[64]) override;
  bool ChooseFolder(const std::string& title, const std::string& start, std::string* chosen) override;
  bool ChooseProgram(const std::string& title, std::string* chosen) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void ShowMessage(const std::string& text, const std::string& caption, BoxKind kind) override;
  bool IsShellIntegrationInstalled() override;
  bool SetShellIntegration(bool on) override;
  UpdateCheckResult CheckForUpdatesNow() override;
  bool ShowUpdateNotice(const UpdateCheckResult& result, bool updatesEnabled) override;
  void OpenAddress(const std::string& address) override;

  HWND dialog = nullptr;  // owner of the choosers and boxes
  HWND page = nullptr;    // the page shown: owner of the colour chooser and the clear boxes
  viewer::Viewer* viewer = nullptr;  // the viewer whose settings the dialog edits (Check Now)
};

}  // namespace orvane::prefs::win32
