// Applying settings to a running file view against the recording window: what is posted (and
// what is not) when values change or stay, the tail interval units, and saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "viewer/settings_apply.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

class SettingsApplyTest : public ViewerFixture {
 protected:
  void SetUp() override {
    Set("Width", 80);
    Set("Height", 25);
    ASSERT_TRUE(Open("one\ntwo\n", 80, 25));
    Settle();
    Drain();
  }
  // The queued command codes other than the redraws, emptying the queue.
  std::vector<std::int32_t> Drain() {
    std::vector<std::int32_t> codes;
    viewer::ViewerCommand command;
    while (viewer.queue.Pop(&command))
      if (command.code != viewer::CmdRedrawText && command.code != viewer::CmdRedrawInfo) codes.push_back(command.code);
    return codes;
  }
  // New values over nothing: only what the test sets.
  settings::SettingsHeap Changes() { return settings::SettingsHeap(); }
};

TEST_F(SettingsApplyTest, ApplyingTheCurrentSettingsChangesNothing) {
  ApplySettings(viewer, viewer.settings);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(viewer.Columns(), 80);
  EXPECT_EQ(viewer.Rows(), 25);
}

TEST_F(SettingsApplyTest, ANewSizeIsQueuedFirstAndTheWindowFitted) {
  viewer.queue.Post(viewer::CmdLineDown);
  const std::size_t before = window.Calls().size();
  settings::SettingsHeap changes = Changes();
  changes.SetInt("Width", 100);
  changes.SetInt("Height", 30);
  ApplySettings(viewer, changes);
  viewer::ViewerCommand first;
  ASSERT_TRUE(viewer.queue.Pop(&first));
  ASSERT_EQ(first.code, viewer::CmdResize);
  const auto* record = first.PayloadAs<viewer::ResizeRecord>();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->columns, 100);
  EXPECT_EQ(record->rows, 30);
  EXPECT_FALSE(record->maximized);
  const auto calls = window.Calls();
  EXPECT_EQ(std::count(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end(), "FitWindow"), 1);  // after the size; the font stays
}

TEST_F(SettingsApplyTest, WrapAndTabSizeArePostedOnlyWhenTheyDiffer) {
  settings::SettingsHeap changes = Changes();
  changes.SetInt("WrapText", 0);
  changes.SetInt("TabSize", static_cast<std::uint32_t>(viewer.settings.GetInt("TabSize")));
  ApplySettings(viewer, changes);
  EXPECT_TRUE(Drain().empty());

  changes.SetInt("WrapText", 2);  // past its range: clamped to 1, so it wraps
  ApplySettings(viewer, changes);
  EXPECT_EQ(Drain(), (std::vector<std::int32_t>{viewer::CmdSetWrap}));

  changes.SetInt("WrapText", 1);
  changes.SetInt("TabSize", 3);
  ApplySettings(viewer, changes);
  EXPECT_EQ(Drain(), (std::vector<std::int32_t>{viewer::CmdSetWrap, viewer::CmdSetTabSize}));
}

TEST_F(SettingsApplyTest, AGranularityChangeRereadsOnce) {
  const auto granularity = static_cast<std::uint32_t>(viewer.settings.GetInt("SeekGranularityLog2"));
  settings::SettingsHeap changes = Changes();
  changes.SetInt("SeekGranularityLog2", granularity + 1);
  ApplySettings(viewer, changes);
  EXPECT_EQ(viewer.settings.GetInt("SeekGranularityLog2"), static_cast<std::int32_t>(granularity + 1));
  EXPECT_EQ(Drain(), std::vector<std::int32_t>{viewer::CmdReread});

  ApplySettings(viewer, changes);  // Apply again without a change
  EXPECT_TRUE(Drain().empty());

  // Two changes before the viewer runs its queue: one reread.
  changes.SetInt("SeekGranularityLog2", granularity + 2);
  ApplySettings(viewer, changes);
  changes.SetInt("SeekGranularityLog2", granularity);
  ApplySettings(viewer, changes);
  EXPECT_EQ(Drain(), std::vector<std::int32_t>{viewer::CmdReread});
}

TEST_F(SettingsApplyTest, TailIntervalUsesTheUnit) {
  struct Case {
    std::uint32_t interval;
    const char* unit;
    std::uint32_t ms;
  };
  const Case cases[] = {{5, "minutes", 300000},  {250, "milliseconds", 250}, {3, "seconds", 3000},
                        {2, "hours", 7200000},   {1, "days", 86400000},      {5, "Minutes", 0},
                        {5, "fortnights", 0}};
  for (const Case& c : cases) {
    settings::SettingsHeap changes = Changes();
    changes.SetInt("TailingInterval", c.interval);
    changes.SetString("TailingIntervalUnit", c.unit);
    ApplySettings(viewer, changes);
    EXPECT_EQ(viewer.tailIntervalMs.load(), c.ms) << c.interval << " " << c.unit;
  }
}

// The preferences dialog runs on another thread than the file view: Apply, then OK's restore of
// the same values, handed over while the viewer thread runs its passes. The poster touches
// neither the settings nor the file view; the viewer thread ends up showing the new values.
using SettingsHandOverTest = ViewerFixture;

TEST_F(SettingsHandOverTest, ValuesHandedOverFromAnotherThreadAreAppliedByTheViewerThread) {
  Set("TabSize", 8);
  ASSERT_TRUE(Open("a\tb\n" + std::string(100, 'x') + " end\n", 80, 25));
  Settle();
  ASSERT_EQ(Row(1), "a       b");
  std::atomic<bool> posted{false};
  std::thread dialog([&] {
    for (std::uint32_t tab : {3u, 6u, 4u}) {
      settings::SettingsHeap working;
      working.SetInt("TabSize", tab);
      working.SetInt("WrapText", 1);
      PostSettings(viewer, working, SettingsHandOver::kApply);
      PostSettings(viewer, working, SettingsHandOver::kShow);
    }
    posted = true;
  });
  while (!posted) Pass();
  dialog.join();
  Settle();
  EXPECT_EQ(Row(1), "a   b");
  EXPECT_EQ(Row(2), std::string(80, 'x'));
  EXPECT_TRUE(View().wrap);
  EXPECT_EQ(viewer.settings.GetInt("TabSize"), 4);
}

// A colour shown at once (Pick Color) or applied: every cell of the text area takes it, those
// holding text as well as the empty ones, and so does the window around the grid.
TEST_F(SettingsApplyTest, ANewBackgroundReachesEveryCell) {
  for (SettingsHandOver how : {SettingsHandOver::kShow, SettingsHandOver::kApply}) {
    const std::uint32_t color = how == SettingsHandOver::kShow ? 0x123456 : 0x654321;
    settings::SettingsHeap colors;
    colors.SetInt("TextColor.Background", color);
    PostSettings(viewer, colors, how);
    Settle();
    for (int y = 1; y <= 2; ++y)
      for (int x = 0; x < 80; ++x) ASSERT_EQ(console->CellAt(x, y)->colors.background, color) << x << "," << y;
    const auto calls = window.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetBackgroundColor " + std::to_string(color)), 1);
  }
}

TEST_F(SettingsApplyTest, SaveKeepsTheLastNormalPosition) {
  window.rect = {15, 25, 700, 500};
  SaveSettings(viewer);
  EXPECT_EQ(viewer.settings.GetString("X"), "15");
  EXPECT_EQ(viewer.settings.GetString("Y"), "25");
  window.maximized = true;
  window.rect = {-4, -4, 1924, 1084};
  SaveSettings(viewer);
  EXPECT_EQ(viewer.settings.GetInt("Maximized"), 1);
  EXPECT_EQ(viewer.settings.GetString("X"), "15");
}

}  // namespace
}  // namespace orvane::viewer
