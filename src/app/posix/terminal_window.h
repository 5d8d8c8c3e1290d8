// The window services of the terminal program: what the viewer asks of its window, done with
// what a terminal has. The title goes to the terminal's title (OSC 0); scroll bars, fonts,
// window placement and the output driver's fit flags have no terminal counterpart and do
// nothing; always-on-top and transparency say so in the status line; message boxes are drawn
// in the grid; the open-file dialog is a prompt on the bottom row; the editor runs in this
// terminal; another window becomes the next file shown here.
//
// Threads: the viewer thread calls everything (the host's own thread calls nothing here).
#pragma once
#include <atomic>
#include <string>

#include "viewer/window_services.h"

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::app::posix {

class TerminalHost;

class TerminalWindow : public viewer::WindowServices {
 public:
  TerminalWindow(viewer::Viewer& viewer, TerminalHost& host) : viewer_(viewer), host_(host) {}

  void SetTitle(const std::string& title) override;
  void SetScrollBars(const viewer::ScrollBarInfo&, const viewer::ScrollBarInfo&) override {}

  void SetTopmost(bool on) override;
  bool SetTransparency(bool on, std::uint32_t alpha) override;
  bool IsMaximized() override { return false; }
  bool GetWindowRect(viewer::WindowRect*) override { return false; }  // "X"/"Y" stay as they are
  void ShowNormal(int) override {}
  void ShowMaximized() override {}
  void SetBackgroundColor(engine::ColorRef) override {}
  void SetFont(const std::string&, int) override {}
  // The grid always equals the terminal: a size asked for from the settings ("Width" x
  // "Height") is replaced by the terminal's.
  void FitWindow() override;

  // The terminal driver draws 8-bit and UTF-16 cells alike; the flag is kept for the viewer.
  void SetWideMode(bool on) override { wide_ = on; }
  bool GetWideMode() override { return wide_; }
  void SetExtraColumn(bool) override {}
  void SetExtraRow(bool) override {}
  void SendCopy() override;
  void SendPaste() override;

  bool ChooseFile(const std::string& title, std::string* name) override;
  void ShowMessage(const std::string& text, const std::string& caption, viewer::MessageIcon icon) override;
  bool ShowTailingNotice(const std::string& text, bool checked) override;
  void ShowUpdateNotice(const viewer::CommandPayload&) override {}

  int LaunchEditor(const std::string& program, const std::string& parameters) override;
  bool LaunchNewWindow(const std::string& commandLine) override;

  // The menu bar drawn in the grid, and what its items do here (terminal_menu.cpp).
  void OpenMenu(int column) override;

  void FileViewEnded() override;

 private:
  void RunMenuItem(int id);
  // The preferences form and the About page, drawn in the grid.
  void ShowPreferences();
  void ShowAbout();

  void Status(const std::string& text);

  viewer::Viewer& viewer_;
  TerminalHost& host_;
  std::atomic<bool> wide_{false};
  bool topmostNoted_ = false;       // the status said so once for the current request
  bool transparencyNoted_ = false;
};

// The title text made safe for an OSC sequence: control characters become blanks.
std::string TerminalTitleSequence(const std::string& title);

// "~/x" with $HOME; other names unchanged.
std::string ExpandHome(const std::string& name);

}  // namespace orvane::app::posix
