#include "desktop/win32/desktop_window.h"

#include "desktop/win32/about_box.h"
#include "desktop/win32/update_download.h"
#include "desktop/win32/update_notice.h"

namespace orvane::desktop {

DesktopWindow::DesktopWindow(console::GDICons& console, viewer::Viewer& viewer)
    : Win32Window(console), viewer_(viewer) {
  RegisterViewer(&viewer_);
}

DesktopWindow::~DesktopWindow() { UnregisterViewer(&viewer_); }

void DesktopWindow::StartUpdateCheck() { CheckForUpdates(viewer_, false, true); }

void DesktopWindow::ShowUpdateNotice(const viewer::CommandPayload& record) {
  const auto* info = dynamic_cast<const UpdateInfo*>(&record);
  if (info) desktop::ShowUpdateNotice(Handle(), viewer_, info->latestVersion, info->message);
}

void DesktopWindow::ShowAbout() { ShowAboutBox(Handle()); }

}  // namespace orvane::desktop
