// A window that records what the viewer asks of it, for tests.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "viewer/window_services.h"

namespace orvane::viewer {

// Stands in for the window in tests. Most calls become strings in `calls`, and the tests later
// match them exactly or by prefix. `lock` guards that list and the scroll bars, because the viewer
// may run on a thread of its own. Plain fields preset the answers that some calls give back.
class FakeWindow : public WindowServices {
 public:
  void SetTitle(const std::string& t) override { Record("SetTitle " + t); title = t; }
  // Not recorded. It keeps only the latest pair and counts the updates.
  void SetScrollBars(const ScrollBarInfo& v, const ScrollBarInfo& h) override {
    std::lock_guard<std::mutex> hold(lock);
    vertical = v;
    horizontal = h;
    ++scrollBarUpdates;
  }
  void SetTopmost(bool on) override { Record(on ? "SetTopmost 1" : "SetTopmost 0"); }
  // Records the call and answers `transparencyAvailable`, so a test can act as if transparency is
  // missing.
  bool SetTransparency(bool on, std::uint32_t alpha) override {
    Record("SetTransparency " + std::to_string(on) + " " + std::to_string(alpha));
    return transparencyAvailable;
  }
  bool IsMaximized() override { return maximized; }
  // Always succeeds and gives back `rect`.
  bool GetWindowRect(WindowRect* r) override {
    *r = rect;
    return true;
  }
  void ShowNormal(int showCommand) override { Record("ShowNormal " + std::to_string(showCommand)); }
  void ShowMaximized() override { Record("ShowMaximized"); }
  void SetBackgroundColor(engine::ColorRef c) override { Record("SetBackgroundColor " + std::to_string(c)); }
  void SetFont(const std::string& name, int size) override {
    Record("SetFont " + name + " " + std::to_string(size));
  }
  void FitWindow() override { Record("FitWindow"); }
  // The wide mode is stored rather than recorded, so GetWideMode reflects the last setting.
  void SetWideMode(bool on) override { wide = on; }
  bool GetWideMode() override { return wide; }
  void SetExtraColumn(bool on) override { Record("SetExtraColumn " + std::to_string(on)); }
  void SetExtraRow(bool on) override { Record("SetExtraRow " + std::to_string(on)); }
  void SendCopy() override { Record("SendCopy"); }
  void SendPaste() override { Record("SendPaste"); }
  // With `chosenFile` empty, it answers false and leaves `name` as it was.
  bool ChooseFile(const std::string& t, std::string* name) override {
    Record("ChooseFile " + t);
    if (chosenFile.empty()) return false;
    *name = chosenFile;
    return true;
  }
  // The icon is ignored. Tests match the "ShowMessage caption: text" form by prefix.
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon) override {
    Record("ShowMessage " + caption + ": " + text);
  }
  // Records only the check box state. The text goes to `noticeText`, and the answer comes from
  // `noticeAnswer`.
  bool ShowTailingNotice(const std::string& text, bool checked) override {
    Record("ShowTailingNotice " + std::to_string(checked));
    noticeText = text;
    return noticeAnswer;
  }
  void ShowUpdateNotice(const viewer::CommandPayload&) override { Record("ShowUpdateNotice"); }
  void StartUpdateCheck() override { Record("StartUpdateCheck"); }
  // The program and its parameters are joined with no separator between them.
  int LaunchEditor(const std::string& program, const std::string& parameters) override {
    Record("LaunchEditor " + program + parameters);
    return editorResult;
  }
  bool LaunchNewWindow(const std::string& commandLine) override {
    Record("LaunchNewWindow " + commandLine);
    return true;
  }
  void OpenMenu(int column) override { Record("OpenMenu " + std::to_string(column)); }
  void FileViewEnded() override { Record("FileViewEnded"); }

  void Record(const std::string& call) {
    std::lock_guard<std::mutex> hold(lock);
    calls.push_back(call);
  }
  // Returns a copy, so the caller can walk it without holding the lock.
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> hold(lock);
    return calls;
  }
  // True if any recorded call begins with `prefix`, since rfind from position 0 matches only at
  // the start.
  bool Called(const std::string& prefix) {
    std::lock_guard<std::mutex> hold(lock);
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) return true;
    return false;
  }

  std::mutex lock;
  std::vector<std::string> calls;
  std::string title;
  ScrollBarInfo vertical, horizontal;
  int scrollBarUpdates = 0;
  bool wide = false;
  bool maximized = false;
  // Left, top, right and bottom, as given back by GetWindowRect.
  WindowRect rect{10, 20, 650, 420};
  bool transparencyAvailable = true;
  std::string chosenFile;      // what ChooseFile answers; empty: cancelled
  bool noticeAnswer = false;   // the notice's check box when closed
  std::string noticeText;
  // The value LaunchEditor gives back.
  int editorResult = 42;
};

}  // namespace orvane::viewer
