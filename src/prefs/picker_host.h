// What the preferences model asks of the view that shows it: to show a control's changed state,
// and the system services of the special controls (font list, colour and file choosers, message
// boxes, shell integration, the update check, opening an address). A Windows dialog answers with
// Win32; a terminal form with what a terminal has; tests with a recording fake.
//
// Every call comes on the view's own thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::prefs {

enum class BoxKind { kInformation, kWarning };

// The outcome of an update check run from the preferences.
struct UpdateCheckResult {
  bool found = false;     // a newer version exists (false also when the check failed)
  std::string version;    // its version text
  std::string message;    // what the notice says about it
};

class PickerHost {
 public:
  virtual ~PickerHost() = default;

  // ---- showing the model's state ----
  // A control's state changed (text, check, entries, selection or enabled).
  virtual void ControlChanged(int /*section*/, int /*control*/) {}
  virtual void SectionShown(int /*section*/) {}
  virtual void ApplyEnabledChanged(bool /*enabled*/) {}
  virtual void DonateButtonChanged(bool /*visible*/) {}
  // True when the view runs on the viewer thread itself (a form drawn in the grid): what the
  // model gives the viewer takes effect at once instead of being handed over as a command.
  virtual bool OnViewerThread() const { return false; }

  // ---- services of the special controls ----
  // The fixed-pitch fonts the text may use, in any order, no name twice.
  virtual std::vector<std::string> FixedPitchFonts() = 0;
  // Whether the window can be made transparent, and whether index files can be compressed.
  virtual bool TransparencyAvailable() = 0;
  virtual bool CompressionAvailable() = 0;
  // Lets the user pick a colour starting at *color (0x00BBGGRR), with the 16 custom colours in
  // custom (updated in place). *color is left as it was when the user cancels.
  virtual void PickColor(std::uint32_t* color, std::uint8_t custom[64]) = 0;
  // Asks for a folder / a program; false when the user cancelled.
  virtual bool ChooseFolder(const std::string& title, const std::string& start, std::string* chosen) = 0;
  virtual bool ChooseProgram(const std::string& title, std::string* chosen) = 0;
  // A Yes/No question; true for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  virtual void ShowMessage(const std::string& text, const std::string& caption, BoxKind kind) = 0;
  virtual bool IsShellIntegrationInstalled() = 0;
  // Installs or removes the shell integration; false when that failed.
  virtual bool SetShellIntegration(bool on) = 0;
  // Runs the update check now, whatever the settings say.
  virtual UpdateCheckResult CheckForUpdatesNow() = 0;
  // Shows the notice of a found update, its box ticked when !updatesEnabled; returns whether
  // updates stay enabled as the user closed it. Changes no settings itself.
  virtual bool ShowUpdateNotice(const UpdateCheckResult& result, bool updatesEnabled) = 0;
  // Opens a web address with the system's browser.
  virtual void OpenAddress(const std::string& address) = 0;
};

}  // namespace orvane::prefs
