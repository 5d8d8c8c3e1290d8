// The Windows program's window services with the desktop integration: the viewer's chrome
// plus the automatic update check of each file view, the update notice and the About box.
//
// Threads: StartUpdateCheck and ShowUpdateNotice are called on the viewer thread, ShowAbout on
// the window thread. The Viewer is registered with the update checker for the life of this
// object, so destroy it before the Viewer.
#pragma once
#include "viewer/win32/win32_window.h"

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::desktop {

class DesktopWindow : public viewer::win32::Win32Window {
 public:
  DesktopWindow(console::GDICons& console, viewer::Viewer& viewer);
  ~DesktopWindow() override;

  void StartUpdateCheck() override;
  void ShowUpdateNotice(const viewer::CommandPayload& record) override;
  void ShowAbout() override;

 private:
  viewer::Viewer& viewer_;
};

}  // namespace orvane::desktop
