/*
 * Runs the update check either on the caller's thread or on a background UpdateCheckThread. The
 * automatic case is gated by settings, the interval and a one-time consent question. A
 * mutex-guarded set of live viewers lets a background check post only to a viewer that still
 * exists. Because posting holds that same mutex, UnregisterViewer waits for it.
 */
#include "desktop/update_check.h"

#include <memory>
#include <mutex>
#include <set>

#include "desktop/update_info.h"
#include "platform/clock.h"
#include "settings/catalogue.h"
#include "viewer/viewer.h"

namespace orvane::desktop {

namespace {

// A function-local static is built on first use, so the lock exists before the first viewer
// registers.
std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}

// Guarded by RegistryLock().
std::set<viewer::Viewer*>& LiveViewers() {
  static std::set<viewer::Viewer*> viewers;
  return viewers;
}

void RecordGoodRead(viewer::Viewer& viewer) {
  viewer.settings.SetInt64("UpdatesLastChecked", platform::CurrentFileTime());
}

}  // namespace

std::string UpdateHost::Address() {
  const settings::PlainHeap& info = settings::ProgramInfo();
  return UpdateAddress(info.GetString("Website"), info.GetString("UpdatesFile"));
}

bool FetchUpdateInfo(UpdateHost& host, std::string* latest, std::string* message) {
  std::string text;
  // A failed download leaves text empty, so parsing returns false and leaves latest and message
  // untouched.
  if (!host.Download(host.Address(), &text)) text.clear();
  return ParseUpdateInfo(text, latest, message);
}

UpdateCheckThread::UpdateCheckThread(UpdateHost& host, viewer::Viewer* v, bool background)
    : inBackground(background), viewer(v), host_(host) {}

bool UpdateCheckThread::Run() {
  // A failed fetch records no time, so the check stays due and the next view tries again.
  if (!FetchUpdateInfo(host_, &latestVersion, &message)) return true;
  // Any difference counts, an older published version as well as a newer one.
  found = latestVersion != settings::ProgramInfo().GetString("Version");
  if (!inBackground) {
    RecordGoodRead(*viewer);
    return true;
  }
  // The window may have closed while the file was downloading.
  std::lock_guard<std::mutex> hold(RegistryLock());
  // The registry lock is held from here through the post and the time stamp, so the viewer cannot
  // be unregistered and destroyed meanwhile.
  if (!LiveViewers().contains(viewer)) return true;
  if (found)
    viewer->queue.Post(viewer::ViewerCommand(viewer::CmdShowUpdateNotice, 0, 0, 0, 0,
                                             std::make_unique<UpdateInfo>(latestVersion, message)));
  RecordGoodRead(*viewer);
  return true;
}

bool CheckForUpdates(UpdateHost& host, viewer::Viewer& viewer, bool force, bool inBackground, bool* found,
                     UpdateInfo* info) {
  if (found) *found = false;
  settings::SettingsHeap& settings = viewer.settings;
  if (!force) {
    if (settings.GetInt("UpdatesEnabled") == 0) return false;
    const auto last = static_cast<platform::FileTime>(settings.GetInt64("UpdatesLastChecked"));
    const auto interval = static_cast<std::uint32_t>(settings.GetInt("UpdatesCheckInterval"));
    if (!IsUpdateDue(platform::CurrentFileTime(), last, interval)) return false;
    if (settings.GetInt("UpdatesFirstTime") == 1) {
      const bool yes = host.AskConsent(viewer);
      // The flag is cleared whatever the answer, so the question is asked once; No also turns
      // automatic checks off.
      settings.SetInt("UpdatesFirstTime", 0);
      if (!yes) {
        settings.SetInt("UpdatesEnabled", 0);
        return false;
      }
    }
  }
  auto check = std::make_unique<UpdateCheckThread>(host, &viewer, inBackground);
  if (inBackground) {
    // A started thread owns the object and deletes it when Run returns.
    if (check->Start()) check.release();
    return false;
  }
  check->Run();
  if (found) *found = check->found;
  if (info) {
    info->latestVersion = check->latestVersion;
    info->message = check->message;
  }
  return check->found;
}

void RegisterViewer(viewer::Viewer* viewer) {
  std::lock_guard<std::mutex> hold(RegistryLock());
  LiveViewers().insert(viewer);
}

void UnregisterViewer(viewer::Viewer* viewer) {
  std::lock_guard<std::mutex> hold(RegistryLock());
  LiveViewers().erase(viewer);
}

}  // namespace orvane::desktop
