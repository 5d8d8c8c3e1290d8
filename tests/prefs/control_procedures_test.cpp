// The special controls against a recording host: previews and their undo, the hive tools, the
// shell-integration switch, the update controls and the donation buttons.
#include <gtest/gtest.h>

#include <algorithm>

#include "prefs/fake_host.h"
#include "prefs/hive_stats.h"
#include "prefs/prefs_texts.h"
#include "viewer/settings_apply.h"
#include "viewer/viewer.h"
#include "support/temp_dir.h"

namespace orvane::prefs {
namespace {

// This fixture opens a PickerContext over the shared viewer and recording host and counts
// statistics notifications. Open waits for the hive-statistics workers and delivers their text, so
// each test starts with the statistics control filled in.
class SpecialControlsTest : public ::testing::Test, public PrefsFixtureBase {
 protected:
  void Open() {
    ctx = std::make_unique<PickerContext>(viewer, host, "");
    ctx->SetStatsNotifier([this] { ++notified; });
    ctx->Init();
    ctx->WaitForStatsWorkers();
    ctx->DeliverStatsText();
  }
  // ClickID and StateOfID find a control by its resource ID. A missing ID fails the test and
  // reports the ID.
  void ClickID(std::uint16_t id) {
    int s = 0, c = 0;
    ASSERT_TRUE(ctx->FindID(id, &s, &c)) << id;
    ctx->Click(s, c);
  }
  const ControlState& StateOfID(std::uint16_t id) {
    int s = 0, c = 0;
    EXPECT_TRUE(ctx->FindID(id, &s, &c)) << id;
    return ctx->State(s, c);
  }
  // Called looks for an exact call string anywhere in the host's log, not only at its end.
  bool Called(const std::string& call) { return std::count(host.calls.begin(), host.calls.end(), call) > 0; }
  std::atomic<int> notified{0};
  test::TempDir dir;
  std::unique_ptr<PickerContext> ctx;  // last: closed first, before what its notifier touches
};

// Index 5 of the colour list selects the text foreground. The host records the colour it was
// handed, which is the viewer's current value, answers green, and writes 0x42 into the first byte
// of the 64-byte custom-colour block kept in the working values.
TEST_F(SpecialControlsTest, APickedColourShowsAtOnceAndCancelBringsTheOldOneBack) {
  const std::uint32_t green = 0x00FF00;
  host.pickedColor = &green;
  Open();
  int s = 0, c = 0;
  ASSERT_TRUE(ctx->FindID(kIdColorList, &s, &c));
  ctx->Select(s, c, 5);  // Text Foreground
  ClickID(1047);
  EXPECT_TRUE(Called("PickColor 13158600"));
  EXPECT_EQ(ctx->working.GetBinary("CustomColors").size(), 64u);
  EXPECT_EQ(ctx->working.GetBinary("CustomColors")[0], 0x42);
  // The colour goes to the viewer thread, which shows it.
  EXPECT_EQ(viewer.settings.GetInt("TextColor.Foreground"), 13158600);
  // The preview is visible only after the queued commands run. Cancel queues the old value back
  // the same way.
  RunViewer();
  EXPECT_EQ(viewer.settings.GetInt("TextColor.Foreground"), 0x00FF00);
  EXPECT_TRUE(viewer.textDirty);
  ctx->Cancel();
  RunViewer();
  EXPECT_EQ(viewer.settings.GetInt("TextColor.Foreground"), 13158600);
}

// Ticking the transparency box previews at once through the window, and Cancel records the same
// call with the flag cleared.
TEST_F(SpecialControlsTest, TransparencyPreviewsAndIsUndoneOrDisabled) {
  Open();
  ClickID(kIdTransparent);
  EXPECT_EQ(window.Calls().back(), "SetTransparency 1 200");
  ctx->Cancel();
  EXPECT_EQ(window.Calls().back(), "SetTransparency 0 200");

  // With transparency unavailable, the three transparency controls are disabled while control 1048
  // stays enabled. A click on the box must add no SetTransparency call after those recorded before
  // this Open.
  host.transparency = false;
  const std::size_t before = window.Calls().size();
  Open();
  for (std::uint16_t id : {kIdTransparent, kIdAlphaLevel, kIdAlphaSpin}) EXPECT_FALSE(StateOfID(id).enabled) << id;
  EXPECT_TRUE(StateOfID(1048).enabled);
  ClickID(kIdTransparent);
  const auto calls = window.Calls();
  EXPECT_EQ(std::count_if(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end(),
                          [](const std::string& call) { return call.rfind("SetTransparency", 0) == 0; }),
            0);
}

// An empty hive gives the zero sentence, and opening notifies at least once. Refusing the
// confirmation deletes nothing but still refreshes the statistics, with 1536 bytes counted as 1 KB
// and keep.txt ignored. Answering Yes removes both a.ORV and b.orv, so the extension is matched
// regardless of case.
TEST_F(SpecialControlsTest, HiveStatisticsAndClearing) {
  viewer.settings.SetString("HivePath", dir.path().string());
  Open();
  EXPECT_EQ(StateOfID(kIdHiveStats).text, "There are 0 index files totalling 0 bytes in the hive.");
  EXPECT_GE(notified.load(), 1);

  dir.Write("a.ORV", std::string(1536, 'x'));
  dir.Write("keep.txt", "x");
  host.yes = false;
  ClickID(1060);
  ASSERT_FALSE(host.calls.empty());
  EXPECT_EQ(host.calls.back(),
            "Ask Confirmation: Clicking 'Yes' will delete all files with the ORV extension in the following "
            "directory:\n\t" + dir.path().string() + "\nThis operation will save 1 KB of disk space.");
  ctx->WaitForStatsWorkers();
  ctx->DeliverStatsText();
  EXPECT_EQ(StateOfID(kIdHiveStats).text, "There is 1 index file totalling 1 KB in the hive.");

  dir.Write("b.orv", "yy");
  host.yes = true;
  ClickID(1060);
  EXPECT_EQ(host.calls.back(), "Message Finished: Deleted 2 index files");
  ctx->WaitForStatsWorkers();
  ctx->DeliverStatsText();
  EXPECT_EQ(StateOfID(kIdHiveStats).text, "There are 0 index files totalling 0 bytes in the hive.");
  EXPECT_TRUE(std::filesystem::exists(dir.File("keep.txt")));
}

// After Close, Deliver no longer notifies and Take has nothing. The second half keeps the channel
// alive past the context's destruction and waits for the worker started by the cancelled Browse,
// which must not call the fixture's notifier.
TEST_F(SpecialControlsTest, AClosedStatisticsChannelDropsLateResults) {
  auto channel = std::make_shared<StatsChannel>();
  int calls = 0;
  channel->SetNotifier([&calls] { ++calls; });
  channel->Deliver("first");
  EXPECT_EQ(calls, 1);
  channel->Close();
  channel->Deliver("late");
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(channel->Take().has_value());

  // A worker still counting when the preferences close finishes without touching them.
  viewer.settings.SetString("HivePath", dir.path().string());
  Open();
  std::shared_ptr<StatsChannel> kept = ctx->stats;
  ClickID(1040);  // Browse, cancelled: refreshes the statistics
  ctx->Cancel();
  ctx.reset();
  const int before = notified.load();
  kept->WaitIdle();
  EXPECT_EQ(notified.load(), before);
}

// Both choosers answer with host.chooserAnswer, and an empty answer counts as cancelled. The
// program choice is stored and shown in control 1101, and the folder choice is shown in control
// 1034.
TEST_F(SpecialControlsTest, ChoosersStoreWhatWasChosen) {
  Open();
  host.chooserAnswer = "\"C:\\Program Files\\Ed\\ed.exe\"";
  ClickID(1092);
  EXPECT_TRUE(Called("ChooseProgram Choose External Editor"));
  EXPECT_EQ(ctx->working.GetString("EditProgram"), host.chooserAnswer);
  EXPECT_EQ(StateOfID(1101).text, host.chooserAnswer);
  host.chooserAnswer = dir.path().string();
  ClickID(1040);
  EXPECT_TRUE(Called("ChooseFolder Choose Hive Location"));
  EXPECT_EQ(StateOfID(1034).text, dir.path().string());
}

// The host reports the switch as failing, so Apply after ticking the box calls SetShellIntegration
// and then shows the error. With compression unavailable, the compression box is disabled.
TEST_F(SpecialControlsTest, ShellIntegrationAppliesTheBoxAndReportsAFailure) {
  host.compression = false;
  Open();
  EXPECT_FALSE(StateOfID(kIdHiveCompression).enabled);
  EXPECT_FALSE(StateOfID(kIdShellIntegration).checked);
  ctx->Apply();  // unticked and not installed: nothing to do
  EXPECT_FALSE(Called("SetShellIntegration 1"));
  ClickID(kIdShellIntegration);
  EXPECT_TRUE(StateOfID(kIdShellIntegration).checked);
  ctx->Apply();
  EXPECT_TRUE(Called("SetShellIntegration 1"));
  EXPECT_EQ(host.calls.back(),
            "Message Error: The shell integration could not be enabled. Please make sure you have the appropriate "
            "user permissions.");
}

// A last-checked time of 0 leaves no days before the next check. A check that finds no update
// stores a nonzero time, and the countdown restarts at seven days.
TEST_F(SpecialControlsTest, CheckNowWithoutAnUpdateRecordsTheTimeAndRefreshesDaysLeft) {
  viewer.settings.SetInt64("UpdatesLastChecked", 0);
  Open();
  EXPECT_EQ(StateOfID(1099).text, "Updates will be checked for in approximately 0 days.");
  ClickID(1093);
  EXPECT_EQ(host.calls.back(), "Message Updates: No updates are available.");
  EXPECT_GT(ctx->working.GetInt64("UpdatesLastChecked"), 0);
  EXPECT_EQ(StateOfID(1099).text, "Updates will be checked for in approximately 7 days.");

  // A found update: the notice starts from the box, and its answer is handed to the viewer
  // thread (this is the dialog's thread) and becomes the working value.
  host.update = {true, "2.0", "new"};
  // With the box unticked, the notice is told that updates are disabled, and the countdown text is
  // empty.
  ClickID(kIdUpdatesEnabled);  // untick
  ClickID(1093);
  EXPECT_TRUE(Called("UpdateNotice 2.0 disabled"));
  EXPECT_EQ(StateOfID(1099).text, "");
  host.noticeAnswer = true;  // the box unticked in the notice
  ClickID(1093);
  EXPECT_TRUE(Called("UpdateNotice 2.0 disabled"));
  EXPECT_EQ(ctx->working.GetInt("UpdatesEnabled"), 1);
  // Seeding 7 shows that each collected value came from a queued command and not from the viewer's
  // own setting. Exactly two settings hand-overs arrive, carrying the two notices' answers, false
  // then true, as 0 and 1.
  viewer.settings.SetInt("UpdatesEnabled", 7);  // a value neither answer gives
  std::vector<int> handedOver;
  for (viewer::ViewerCommand c; viewer.queue.Pop(&c);) {
    if (c.code != viewer::CmdApplySettings) continue;
    viewer::ExecuteSettingsHandOver(viewer, c);
    handedOver.push_back(viewer.settings.GetInt("UpdatesEnabled"));
  }
  EXPECT_EQ(handedOver, (std::vector<int>{0, 1}));
}

// Control 1071 marks the donation paid and hides the donate button, 1075 undoes this, and 1070
// opens the donation address through the host.
TEST_F(SpecialControlsTest, DonationButtons) {
  Open();
  ClickID(1071);
  EXPECT_FALSE(ctx->DonateButtonVisible());
  EXPECT_EQ(ctx->working.GetInt("IPaid"), 1);
  ClickID(1075);
  EXPECT_TRUE(ctx->DonateButtonVisible());
  EXPECT_EQ(ctx->working.GetInt("IPaid"), 0);
  ClickID(1070);
  EXPECT_EQ(host.calls.back(), "Open " + DonationAddress());
}

}  // namespace
}  // namespace orvane::prefs
