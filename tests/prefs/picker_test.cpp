// The preferences model: the section table against the catalogue, opening, storing and showing
// values, the edit-and-spin arithmetic, Defaults, and Apply / OK / Cancel.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "prefs/fake_host.h"
#include "settings/catalogue.h"

namespace orvane::prefs {
namespace {

// This fixture opens a PickerContext over the viewer's settings. Where maps a setting name to its
// section and control indices and fails the test for an unbound name. The other helpers use that
// pair to read state, commit text or spin.
class PickerTest : public ::testing::Test, public PrefsFixtureBase {
 protected:
  // Opens the preferences over the viewer's current settings.
  PickerContext& Open(const std::string& initial = "") {
    ctx = std::make_unique<PickerContext>(viewer, host, initial);
    ctx->Init();
    ctx->WaitForStatsWorkers();
    return *ctx;
  }
  // Section and control index of a setting's control.
  std::pair<int, int> Where(const std::string& var) {
    int s = -1, c = -1;
    EXPECT_TRUE(ctx->FindVariable(var, &s, &c)) << var;
    return {s, c};
  }
  const ControlState& StateOf(const std::string& var) {
    auto [s, c] = Where(var);
    return ctx->State(s, c);
  }
  void Commit(const std::string& var, const std::string& text) {
    auto [s, c] = Where(var);
    ctx->CommitEdit(s, c, text);
  }
  void Spin(const std::string& var, int delta) {
    auto [s, c] = Where(var);
    ctx->Spin(s, c, delta);
  }
  std::unique_ptr<PickerContext> ctx;
};

// A tenth, empty entry with null controls ends the table, and each section's control list ends at
// a ControlInvalid entry. Every named variable must exist in the catalogue defaults, and no
// nonzero ID or ID2 may appear twice across sections.
TEST_F(PickerTest, TheTableNamesNineSectionsWhoseSettingsAndIdsAreKnown) {
  const auto table = SectionTable();
  ASSERT_EQ(table.size(), 10u);
  const char* names[] = {"Display", "Searching", "Parsing", "Tailing", "Windows", "Caching", "Index Hive", "Updates", "Donations"};
  const int templates[] = {132, 149, 129, 138, 133, 130, 131, 142, 135};
  std::set<int> ids;
  for (int s = 0; s < 9; ++s) {
    EXPECT_STREQ(table[s].name, names[s]);
    EXPECT_EQ(table[s].ID, templates[s]);
    for (const ControlInfo* c = table[s].controls; c->type != ControlType::ControlInvalid; ++c) {
      if (*c->var) {
        EXPECT_NE(settings::GlobalDefaults().Get(c->var).type, settings::VarType::Unset) << c->var;
      }
      for (int id : {int{c->ID}, int{c->ID2}}) {
        if (id != 0) {
          EXPECT_TRUE(ids.insert(id).second) << "ID used twice: " << id;
        }
      }
    }
  }
  EXPECT_STREQ(table[9].name, "");
  EXPECT_EQ(table[9].controls, nullptr);
}

// Opening copies the viewer's values only for settings that are bound to a control. BlockSizeLog2
// is shown as the byte size, 8192, rather than its exponent. The unit list selects index 1, and
// the host's font names come back sorted, with Terminal at index 2.
TEST_F(PickerTest, OpeningShowsDefaultsThenOwnValuesAndLeavesUnboundSettingsAlone) {
  viewer.settings.SetInt("TabSize", 4);
  Open();
  EXPECT_EQ(ctx->CurrentSection(), 0);
  EXPECT_FALSE(ctx->ApplyEnabled());
  EXPECT_EQ(StateOf("TabSize").text, "4");
  EXPECT_EQ(ctx->working.GetInt("TabSize"), 4);
  EXPECT_EQ(StateOf("BlockSizeLog2").text, "8192");
  EXPECT_TRUE(StateOf("Highlight.Line").checked);
  EXPECT_EQ(ctx->working.Get("TextColor.Foreground").type, settings::VarType::DWord);  // bound to the page
  // "Width" has no control: not copied into the working values.
  auto names = ctx->working.AllVariables();
  for (const auto& v : names) EXPECT_NE(v.name, "Width");
  // Lists: entries from the valid list, the value selected; fonts sorted with the value selected.
  const ControlState& unit = StateOf("TailingIntervalUnit");
  EXPECT_EQ(unit.items, (std::vector<std::string>{"milliseconds", "seconds", "minutes", "hours", "days"}));
  EXPECT_EQ(unit.selected, 1);
  EXPECT_EQ(StateOf("ColorList").items.size(), 6u);
  EXPECT_EQ(StateOf("ColorList").items[StateOf("ColorList").selected], "Infobar Background");
  EXPECT_EQ(StateOf("FontName").items, (std::vector<std::string>{"Courier New", "Lucida Console", "Terminal"}));
  EXPECT_EQ(StateOf("FontName").selected, 2);
  EXPECT_TRUE(ctx->DonateButtonVisible());
}

// An initial section name selects that page, here index 5. An unknown name leaves the current page
// unchanged.
TEST_F(PickerTest, OpeningOnANamedSectionAndWithTheDonationPaid) {
  viewer.settings.SetInt("IPaid", 1);
  Open("Caching");
  EXPECT_EQ(ctx->CurrentSection(), 5);
  EXPECT_FALSE(ctx->DonateButtonVisible());
  ctx->GotoDonations();
  EXPECT_EQ(ctx->CurrentSection(), 8);
  ctx->ShowSection("No such page");
  EXPECT_EQ(ctx->CurrentSection(), 8);
}

// SetVariable returns whether the control could show the value, yet it stores any bound setting,
// even a value outside the valid list. In that case the list's selection stays where it was. An
// empty or unbound name stores nothing.
TEST_F(PickerTest, SetVariableStoresEvenWhenTheControlCannotShowTheValue) {
  Open();
  EXPECT_FALSE(ctx->SetVariable("", "1"));
  EXPECT_FALSE(ctx->SetVariable("Width", "100"));  // no control names it
  EXPECT_EQ(ctx->working.GetInt("Width"), 80);  // still the default
  EXPECT_FALSE(ctx->SetVariable("TailingIntervalUnit", "weeks"));  // not in the valid list
  EXPECT_EQ(ctx->working.GetString("TailingIntervalUnit"), "weeks");
  EXPECT_EQ(StateOf("TailingIntervalUnit").selected, 1);
  EXPECT_FALSE(ctx->SetVariable("FontName", "Courier New"));  // no valid list: stored, not shown
  EXPECT_EQ(ctx->working.GetString("FontName"), "Courier New");
  EXPECT_TRUE(ctx->SetVariable("FontSize", "20"));
  EXPECT_EQ(ctx->working.Get("FontSize").type, settings::VarType::DWord);

  // Marking the section inactive makes both SetVariable and CommitEdit leave TabSize at its
  // default of 8.
  auto [s, c] = Where("TabSize");
  ctx->sections[static_cast<std::size_t>(s)].Active = false;
  EXPECT_FALSE(ctx->SetVariable("TabSize", "3"));
  EXPECT_EQ(ctx->working.GetInt("TabSize"), 8);
  ctx->CommitEdit(s, c, "5");
  EXPECT_EQ(ctx->working.GetInt("TabSize"), 8);
}

// Select stores the entry's text rather than its index, and it enables Apply.
TEST_F(PickerTest, ChoosingAListEntryStoresItsText) {
  Open();
  auto [s, c] = Where("TailingIntervalUnit");
  ctx->Select(s, c, 2);
  EXPECT_EQ(ctx->working.GetString("TailingIntervalUnit"), "minutes");
  EXPECT_EQ(ctx->State(s, c).selected, 2);
  EXPECT_TRUE(ctx->ApplyEnabled());
  auto [fs, fc] = Where("FontName");
  ctx->Select(fs, fc, 0);
  EXPECT_EQ(ctx->working.GetString("FontName"), "Courier New");
  EXPECT_EQ(ctx->State(fs, fc).selected, 0);
}

// CommittedValue turns typed text into the stored form. A log2 setting takes a byte count rounded
// to the nearest power of two and clamped: 10000 becomes 13 and shows as 8192, 0 clamps up to 12,
// and anything past 1048576 clamps down to 20. FileCacheSizeKB stays on multiples of 4. Parsing
// skips leading spaces and stops at the first non-digit. Text with no number, and negatives, clamp
// to the minimum of 1, while huge numbers saturate at the maximum.
TEST_F(PickerTest, EditCommitParsesRoundsAndClamps) {
  Open();
  struct Case {
    const char* var;
    std::string entered;
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {
      {"BlockSizeLog2", "10000", "13", "8192"},
      {"BlockSizeLog2", "0", "12", "4096"},
      {"BlockSizeLog2", "1048576", "20", "1048576"},
      {"BlockSizeLog2", "99999999", "20", "1048576"},
      {"FileCacheSizeKB", "2050", "2048", "2048"},
      {"FileCacheSizeKB", "3", "4", "4"},
      {"TabSize", "abc", "1", "1"},
      {"TabSize", "  12xyz", "12", "12"},
      {"TabSize", "-7", "1", "1"},
      {"TabSize", "4294967300", "64", "64"},  // saturates, does not wrap to 4
      {"TabSize", "99999999999999999999999999", "64", "64"},
      {"TabSize", std::string(1024, '0') , "1", "1"},
      {"TabSize", std::string(1023, '0') + "7", "7", "7"},
      {"TabSize", std::string(1024, '0') + "7", "1", "1"},  // longer than 1024: counts as 0
      {"HexWordSizeLog2", "8", "3", "8"},
      {"NonCachedMinSizeKB", "3000000000", "2147483644", "2147483644"},
  };
  for (const Case& k : cases) {
    const settings::VarAnonExt defaults = settings::GlobalDefaults().Get(k.var);
    const std::string stored = CommittedValue(defaults, k.entered);
    EXPECT_EQ(stored, k.stored) << k.var << " " << k.entered.substr(0, 40);
    EXPECT_EQ(DisplayText(defaults, stored), k.shown) << k.var;
  }
  // Committing through the context stores and shows the same pair that the free functions produce,
  // and the wide setting is kept as a QWord.
  Commit("BlockSizeLog2", "10000");
  EXPECT_EQ(ctx->working.GetInt("BlockSizeLog2"), 13);
  EXPECT_EQ(StateOf("BlockSizeLog2").text, "8192");
  EXPECT_EQ(ctx->working.Get("NonCachedMinSizeKB").type, settings::VarType::QWord);
}

// SpunValue moves opposite to delta: -1 raises FileCacheSizeKB by its step of 4 and
// SeekGranularityLog2 by one power of two. At the range ends, 4 and 24, the value stays put. From
// the off-step 2050, +1 lands on 2044, a multiple of 4.
TEST_F(PickerTest, UpDownStepsByTheGranularityWithinTheRange) {
  Open();
  struct Case {
    const char* var;
    const char* from;
    int delta;
    const char* to;
  };
  const Case cases[] = {
      {"FileCacheSizeKB", "2048", -1, "2052"},
      {"FileCacheSizeKB", "2050", +1, "2044"},
      {"FileCacheSizeKB", "4", +1, "4"},
      {"SeekGranularityLog2", "10", -1, "11"},
      {"SeekGranularityLog2", "24", -1, "24"},
      {"HexWordSizeLog2", "0", -1, "1"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(SpunValue(settings::GlobalDefaults().Get(k.var), k.from, k.delta), k.to) << k.var << " " << k.from;
  // Through the context, the spin stores the exponent 11, shows 2048 and enables Apply.
  Spin("SeekGranularityLog2", -1);
  EXPECT_EQ(ctx->working.GetInt("SeekGranularityLog2"), 11);
  EXPECT_EQ(StateOf("SeekGranularityLog2").text, "2048");
  EXPECT_TRUE(ctx->ApplyEnabled());
}

// Each click toggles the stored 0 or 1 and the checked state together.
TEST_F(PickerTest, CheckBoxesFlipTheirSetting) {
  Open();
  auto [s, c] = Where("WrapText");
  ctx->Click(s, c);
  EXPECT_EQ(ctx->working.GetInt("WrapText"), 1);
  EXPECT_TRUE(ctx->State(s, c).checked);
  ctx->Click(s, c);
  EXPECT_EQ(ctx->working.GetInt("WrapText"), 0);
  EXPECT_FALSE(ctx->State(s, c).checked);
}

// The foreground colour and font size return to their catalogue defaults and enable Apply, while
// Highlight.Underline keeps the 1 that was set before opening.
TEST_F(PickerTest, DefaultsResetOnlyThePageShown) {
  viewer.settings.SetInt("TextColor.Foreground", 255);
  viewer.settings.SetInt("FontSize", 20);
  viewer.settings.SetInt("Highlight.Underline", 1);
  Open();
  ctx->Defaults();
  EXPECT_EQ(ctx->working.GetInt("TextColor.Foreground"), 13158600);
  EXPECT_EQ(ctx->working.GetInt("FontSize"), 14);
  EXPECT_EQ(StateOf("FontSize").text, "14");
  EXPECT_EQ(ctx->working.GetInt("Highlight.Underline"), 1);
  EXPECT_TRUE(ctx->ApplyEnabled());
}

// Each Open replaces ctx, so each block starts from the viewer's values at that moment. OK closes
// the dialog and queues the values, but the viewer holds 8 until RunViewer executes the queue.
TEST_F(PickerTest, OkApplyThenCancelAndPlainCancel) {
  viewer.settings.SetInt("TabSize", 8);
  // OK keeps the edit.
  Open();
  Commit("TabSize", "4");
  ctx->Ok();
  EXPECT_TRUE(ctx->Closed());
  // The dialog's thread hands the values over; the viewer thread applies them.
  EXPECT_EQ(viewer.settings.GetInt("TabSize"), 8);
  RunViewer();
  EXPECT_EQ(viewer.settings.GetInt("TabSize"), 4);

  // Apply, a further edit, Cancel: the applied value stays.
  Open();
  // Apply queues 6 and disables Apply. The later Cancel restores the values as of the last Apply
  // rather than as of opening, so 6 survives.
  Commit("TabSize", "6");
  ctx->Apply();
  EXPECT_FALSE(ctx->ApplyEnabled());
  RunViewer();
  EXPECT_EQ(viewer.settings.GetInt("TabSize"), 6);
  Commit("TabSize", "2");
  ctx->Cancel();
  RunViewer();
  EXPECT_EQ(viewer.settings.GetInt("TabSize"), 6);

  // Plain Cancel: the values of the moment the dialog opened.
  Open();
  // Cancel with no Apply queues back the values from opening, here the 6 applied above.
  Commit("TabSize", "3");
  ctx->Cancel();
  RunViewer();
  EXPECT_EQ(viewer.settings.GetInt("TabSize"), 6);
  // A closed dialog ignores everything.
  Commit("TabSize", "5");
  ctx->Apply();
  RunViewer();
  EXPECT_EQ(viewer.settings.GetInt("TabSize"), 6);
}

}  // namespace
}  // namespace orvane::prefs
