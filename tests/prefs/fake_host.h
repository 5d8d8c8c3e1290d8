// A preferences host that records what the model asks of it and answers as a test sets up, and
// a viewer to edit: no console, no file view, settings that are never stored.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "prefs/picker.h"
#include "prefs/picker_host.h"
#include "viewer/fake_window.h"
#include "viewer/commands.h"
#include "viewer/viewer.h"

namespace orvane::prefs {

class FakeHost : public PickerHost {
 public:
  std::vector<std::string> FixedPitchFonts() override { return fonts; }
  bool TransparencyAvailable() override { return transparency; }
  bool CompressionAvailable() override { return compression; }
  void PickColor(std::uint32_t* color, std::uint8_t custom[64]) override {
    calls.push_back("PickColor " + std::to_string(*color));
    if (pickedColor) *color = *pickedColor;
    custom[0] = 0x42;
  }
  bool ChooseFolder(const std::string& title, const std::string&, std::string* chosen) override {
    calls.push_back("ChooseFolder " + title);
    if (chooserAnswer.empty()) return false;
    *chosen = chooserAnswer;
    return true;
  }
  bool ChooseProgram(const std::string& title, std::string* chosen) override {
    calls.push_back("ChooseProgram " + title);
    if (chooserAnswer.empty()) return false;
    *chosen = chooserAnswer;
    return true;
  }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    calls.push_back("Ask " + caption + ": " + text);
    return yes;
  }
  void ShowMessage(const std::string& text, const std::string& caption, BoxKind) override {
    calls.push_back("Message " + caption + ": " + text);
  }
  bool IsShellIntegrationInstalled() override { return shellInstalled; }
  bool SetShellIntegration(bool on) override {
    calls.push_back(on ? "SetShellIntegration 1" : "SetShellIntegration 0");
    return shellSwitchWorks;
  }
  UpdateCheckResult CheckForUpdatesNow() override { return update; }
  bool ShowUpdateNotice(const UpdateCheckResult& r, bool updatesEnabled) override {
    calls.push_back("UpdateNotice " + r.version + (updatesEnabled ? " enabled" : " disabled"));
    return noticeAnswer;
  }
  void OpenAddress(const std::string& address) override { calls.push_back("Open " + address); }

  std::vector<std::string> fonts{"Terminal", "Courier New", "Lucida Console"};
  bool transparency = true;
  bool compression = true;
  const std::uint32_t* pickedColor = nullptr;
  std::string chooserAnswer;
  bool yes = false;
  bool shellInstalled = false;
  bool shellSwitchWorks = false;
  UpdateCheckResult update;
  bool noticeAnswer = false;  // whether the notice leaves updates enabled
  std::vector<std::string> calls;
};

// A viewer whose settings are never stored, with a recording window, and the open preferences.
struct PrefsFixtureBase {
  PrefsFixtureBase() {
    viewer.settings.SetRegistryLocation(platform::SettingsRoot{}, "");
    viewer.window = &window;
  }
  // Runs what the preferences handed to the viewer thread.
  void RunViewer() { viewer::ExecuteCommands(viewer); }
  viewer::FakeWindow window;
  viewer::Viewer viewer;
  FakeHost host;
};

}  // namespace orvane::prefs
