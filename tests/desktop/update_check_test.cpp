/*
 * Runs CheckForUpdates against a fake host that serves a fixed update file and counts downloads
 * and first-time questions. Each test starts with updates enabled, the first-time question already
 * answered, and a last-checked time of zero. The third argument forces a check past the enabled
 * flag, the interval and the question. The fourth runs the check on a worker thread, which posts a
 * notice to a registered viewer's queue. Background tests register the viewer, wait until a check
 * time is stored, and unregister it before they read the queue.
 */
#include "desktop/update_check.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/clock.h"
#include "viewer/viewer.h"

namespace orvane::desktop {
namespace {

// Serves a fixed update file (or fails) and answers the first-time question as told.
class FakeHost : public UpdateHost {
 public:
  // Records the address, fills text only when serving, and returns whether it served.
  bool Download(const std::string& address, std::string* text) override {
    // The count goes up last: once a test sees it, a background check no longer uses the host.
    lastAddress = address;
    const bool served = serve;
    if (served) *text = file;
    ++downloads;
    return served;
  }
  bool AskConsent(viewer::Viewer&) override {
    ++questions;
    return answerYes;
  }
  std::string file = "LatestVersion=1.1\nMessage2=first`second\n";
  bool serve = true;
  bool answerYes = true;
  // Atomic because a background check increments it on its own thread while the test polls it.
  std::atomic<int> downloads{0};
  int questions = 0;
  std::string lastAddress;
};

class UpdateCheck : public ::testing::Test {
 protected:
  UpdateCheck() {
    viewer.settings.SetInt("UpdatesEnabled", 1);
    viewer.settings.SetInt("UpdatesFirstTime", 0);
    viewer.settings.SetInt64("UpdatesLastChecked", 0);
  }
  // Zero means no good read has stored a time yet.
  std::uint64_t LastChecked() const { return static_cast<std::uint64_t>(viewer.settings.GetInt64("UpdatesLastChecked")); }
  // Waits (up to 10 s) until the background check has stored its time.
  bool WaitForLastChecked() {
    // 1000 tries of 10 ms give the ten-second limit, and the loop stops as soon as a time appears.
    for (int i = 0; i < 1000 && LastChecked() == 0; ++i) platform::SleepMs(10);
    return LastChecked() != 0;
  }

  FakeHost host;
  viewer::Viewer viewer;
};

TEST_F(UpdateCheck, ForegroundReportsANewVersionAndRecordsTheRead) {
  UpdateInfo info;
  bool found = false;
  const platform::FileTime before = platform::CurrentFileTime();
  // An automatic foreground check is due because the last-checked time is zero. The file's 1.1
  // counts as new, so the call returns true and fills info.
  EXPECT_TRUE(CheckForUpdates(host, viewer, false, false, &found, &info));
  EXPECT_TRUE(found);
  EXPECT_EQ(info.latestVersion, "1.1");
  // The backtick in the Message2 value becomes a line break.
  EXPECT_EQ(info.message, "first\nsecond");
  // The stored time is not older than the time taken just before the call.
  EXPECT_GE(LastChecked(), before);
  // Base address and file name are joined by exactly one slash.
  EXPECT_EQ(host.lastAddress.find("//orvane_updateinfo.txt"), std::string::npos);
  EXPECT_NE(host.lastAddress.find("/orvane_updateinfo.txt"), std::string::npos);
  EXPECT_EQ(viewer.queue.Size(), 0u) << "a foreground check posts nothing";
}

TEST_F(UpdateCheck, SameVersionIsNoUpdateButAGoodRead) {
  host.file = "LatestVersion=1.0\n";
  bool found = true;
  // A forced check with no info pointer finds no update, sets found to false, and still stores the
  // time of the good read.
  EXPECT_FALSE(CheckForUpdates(host, viewer, true, false, &found, nullptr));
  EXPECT_FALSE(found);
  EXPECT_NE(LastChecked(), 0u);
}

TEST_F(UpdateCheck, AFailedReadChangesNothing) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Attempt 0 fails the download. Attempt 1 serves a version line with no line end, which is
    // ignored. Attempt 2 has no LatestVersion key.
    host.serve = attempt != 0;
    host.file = attempt == 1 ? "LatestVersion=1.1" : "Message2=no version\n";  // no line end; no key
    bool found = true;
    EXPECT_FALSE(CheckForUpdates(host, viewer, true, false, &found, nullptr));
    EXPECT_FALSE(found);
    EXPECT_EQ(LastChecked(), 0u);
  }
  // All three attempts reached the host, so each failure came from the read and not from a skipped
  // check.
  EXPECT_EQ(host.downloads, 3);
}

TEST_F(UpdateCheck, AutomaticCheckOnlyWhenEnabledAndDue) {
  viewer.settings.SetInt("UpdatesEnabled", 0);
  EXPECT_FALSE(CheckForUpdates(host, viewer, false, false));
  viewer.settings.SetInt("UpdatesEnabled", 1);
  viewer.settings.SetInt("UpdatesCheckInterval", 7);
  // This sets the last check exactly seven days ago, using the test's hour unit. That is not more
  // than seven whole days, so the check is not due.
  viewer.settings.SetInt64("UpdatesLastChecked", platform::CurrentFileTime() - 36000000000ull * 24 * 7);
  EXPECT_FALSE(CheckForUpdates(host, viewer, false, false));
  EXPECT_EQ(host.downloads, 0);
  // Forced ("Check Now"): neither the flag nor the interval nor the question count.
  viewer.settings.SetInt("UpdatesEnabled", 0);
  viewer.settings.SetInt("UpdatesFirstTime", 1);
  EXPECT_TRUE(CheckForUpdates(host, viewer, true, false));
  EXPECT_EQ(host.downloads, 1);
  EXPECT_EQ(host.questions, 0);
  // A forced check leaves the first-time question pending for the next automatic check.
  EXPECT_EQ(viewer.settings.GetInt("UpdatesFirstTime"), 1);
}

TEST_F(UpdateCheck, FirstTimeQuestion) {
  // Either answer clears the first-time flag. A no also turns updates off and downloads nothing,
  // while a yes keeps them on and downloads once.
  for (bool yes : {false, true}) {
    viewer.settings.SetInt("UpdatesEnabled", 1);
    viewer.settings.SetInt("UpdatesFirstTime", 1);
    host.answerYes = yes;
    const int downloads = host.downloads;
    CheckForUpdates(host, viewer, false, false);
    EXPECT_EQ(viewer.settings.GetInt("UpdatesFirstTime"), 0);
    EXPECT_EQ(viewer.settings.GetInt("UpdatesEnabled"), yes ? 1 : 0);
    EXPECT_EQ(host.downloads - downloads, yes ? 1 : 0);
  }
  EXPECT_EQ(host.questions, 2);
}

TEST_F(UpdateCheck, BackgroundPostsAnOwnedNotice) {
  RegisterViewer(&viewer);
  // The background call returns false at once, and its result arrives later through the queue.
  EXPECT_FALSE(CheckForUpdates(host, viewer, false, true));
  ASSERT_TRUE(WaitForLastChecked());
  UnregisterViewer(&viewer);
  viewer::ViewerCommand command;
  ASSERT_TRUE(viewer.queue.Pop(&command));
  EXPECT_EQ(command.code, viewer::CmdShowUpdateNotice);
  // The notice carries its UpdateInfo as the command's payload.
  const auto* info = command.PayloadAs<UpdateInfo>();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->latestVersion, "1.1");
  EXPECT_EQ(info->message, "first\nsecond");
  EXPECT_FALSE(viewer.queue.Pop(&command));
}

TEST_F(UpdateCheck, BackgroundSameVersionPostsNothing) {
  host.file = "LatestVersion=1.0\n";
  RegisterViewer(&viewer);
  CheckForUpdates(host, viewer, false, true);
  ASSERT_TRUE(WaitForLastChecked());
  UnregisterViewer(&viewer);
  EXPECT_EQ(viewer.queue.Size(), 0u);
}

TEST_F(UpdateCheck, BackgroundLeavesAClosedViewerAlone) {
  // Not registered: the window has gone while the file was downloading.
  CheckForUpdates(host, viewer, false, true);
  // Waits for the download. The extra 50 ms gives the thread time to post or store a time if it
  // were going to.
  for (int i = 0; i < 1000 && host.downloads == 0; ++i) platform::SleepMs(10);
  platform::SleepMs(50);
  EXPECT_EQ(host.downloads, 1);
  EXPECT_EQ(viewer.queue.Size(), 0u);
  // For an unregistered viewer the result is dropped: no notice and no stored time.
  EXPECT_EQ(LastChecked(), 0u);
}

TEST_F(UpdateCheck, BackgroundThreadThatCannotStart) {
  RegisterViewer(&viewer);
  // Makes the next worker-thread start fail, so the check cannot run and never downloads.
  engine::WorkerThread::FailNextStarts(1);
  EXPECT_FALSE(CheckForUpdates(host, viewer, false, true));
  UnregisterViewer(&viewer);
  EXPECT_EQ(host.downloads, 0);
}

}  // namespace
}  // namespace orvane::desktop
