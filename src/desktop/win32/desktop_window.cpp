/*
 * Routes the viewer's window hooks to the desktop services: the Viewer is registered for this
 * object's life, the automatic check runs unforced in the background, and the notice's answer is
 * written back to the settings.
 */
#include "desktop/win32/desktop_window.h"

#include "desktop/win32/about_box.h"
#include "desktop/win32/update_download.h"
#include "desktop/win32/update_notice.h"
#include "viewer/viewer.h"

namespace orvane::desktop {

DesktopWindow::DesktopWindow(console::GDICons& console, viewer::Viewer& viewer)
    : Win32Window(console), viewer_(viewer) {
  RegisterViewer(&viewer_);
}

DesktopWindow::~DesktopWindow() { UnregisterViewer(&viewer_); }

void DesktopWindow::StartUpdateCheck() { CheckForUpdates(viewer_, false, true); }

void DesktopWindow::ShowUpdateNotice(const viewer::CommandPayload& record) {
  // Payloads of any other type are ignored, so the setting is only touched when an UpdateInfo
  // arrives.
  const auto* info = dynamic_cast<const UpdateInfo*>(&record);
  if (!info) return;
  // The viewer thread, the owner of the current settings: the answer is stored at once.
  const bool enabled =
      desktop::ShowUpdateNotice(Handle(), viewer_.settings.GetInt("UpdatesEnabled") != 0, info->latestVersion, info->message);
  viewer_.settings.SetInt("UpdatesEnabled", enabled ? 1 : 0);
}

void DesktopWindow::ShowAbout() { ShowAboutBox(Handle()); }

}  // namespace orvane::desktop
