// The update checker: now and then it downloads the update information file from the product's
// website and, when the version named there differs from the program's own, hands the viewer a
// notice to show.
//
// The automatic check runs once per file view (started by the viewer thread), on a background
// UpdateCheckThread, when "UpdatesEnabled" is set, the interval has passed and the user agreed
// the first time. The preferences' "Check Now" runs the same check forced, in the foreground.
// What the check needs of the system (the download, the consent question) comes from an
// UpdateHost; the Windows program's host downloads with the system's internet library.
//
// Threads. The automatic check reads and writes the viewer's current settings (guarded by the
// heap's own lock) and reaches the viewer only through its command queue. A Viewer that a
// background check may still reach must be registered (RegisterViewer) for the check to post
// to it; unregistering waits for a check that is posting, so the Viewer may be destroyed
// afterwards. Lock order: the registry's lock, then the heap's or the queue's.
#pragma once
#include <string>

#include "engine/worker_thread.h"
#include "viewer/viewer_command.h"

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::desktop {

// The notice record carried by CmdShowUpdateNotice (owned by the command).
struct UpdateInfo : viewer::CommandPayload {
  UpdateInfo() = default;
  UpdateInfo(std::string latest, std::string text) : latestVersion(std::move(latest)), message(std::move(text)) {}
  std::string latestVersion;
  std::string message;
};

class UpdateHost {
 public:
  virtual ~UpdateHost() = default;
  // The update file's address: by default "Website" and "UpdatesFile" of the program
  // information.
  virtual std::string Address();
  // Downloads the address into text; false (text empty) when it failed or grew beyond
  // kUpdateFileLimit. Called on the checking thread.
  virtual bool Download(const std::string& address, std::string* text) = 0;
  // Asks the first-time question on the viewer thread; true for Yes.
  virtual bool AskConsent(viewer::Viewer& viewer) = 0;
};

// Reads the update file through the host. True when a "LatestVersion=" line was read.
bool FetchUpdateInfo(UpdateHost& host, std::string* latest, std::string* message);

class UpdateCheckThread : public engine::WorkerThread {
 public:
  UpdateCheckThread(UpdateHost& host, viewer::Viewer* viewer, bool inBackground);

  // Fetches the file; when its version differs from the program's, sets found and (in the
  // background) posts the notice; records the time of a good read in "UpdatesLastChecked".
  // Returns true: a started thread deletes the object.
  bool Run() override;

  bool inBackground;
  bool found = false;
  std::string message;
  std::string latestVersion;
  viewer::Viewer* viewer;

 private:
  UpdateHost& host_;
};

// force: skip the enable flag, the interval and the consent question ("Check Now"). In the
// background the check runs on its own thread and the outputs stay unset; in the foreground it
// runs at once and reports whether an update was found (also the result) and what it is.
bool CheckForUpdates(UpdateHost& host, viewer::Viewer& viewer, bool force, bool inBackground, bool* found = nullptr,
                     UpdateInfo* info = nullptr);

// The Viewers a background check may post to (see the header comment).
void RegisterViewer(viewer::Viewer* viewer);
void UnregisterViewer(viewer::Viewer* viewer);

}  // namespace orvane::desktop
