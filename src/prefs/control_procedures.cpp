/*
 * Handlers for controls on the preferences picker. Each takes a section, a control and an event,
 * and ignores the events it does not handle. They edit the context's working settings and report
 * control state through MutableState and StateChanged. They reach the system through ctx.host.
 * Colour and update answers go to the viewer as SettingsHeap hand-overs. Hive counts run on
 * workers that get only the shared StatsChannel and a folder.
 */
#include "prefs/control_procedures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "engine/hive_format.h"
#include "platform/clock.h"
#include "prefs/hive_stats.h"
#include "prefs/picker.h"
#include "prefs/picker_host.h"
#include "prefs/prefs_texts.h"
#include "viewer/settings_apply.h"
#include "viewer/viewer.h"
#include "viewer/window_services.h"

namespace orvane::prefs {

namespace {

using enum PickerEvent;

// A control matches by either of its two IDs, and every matching control is switched and reported.
void SetEnabledByID(PickerContext& ctx, int section, std::uint16_t id, bool on) {
  for (int c = 0; c < ctx.ControlCount(section); ++c) {
    const ControlInfo& info = ctx.Info(section, c);
    if (info.ID != id && info.ID2 != id) continue;
    ctx.MutableState(section, c).enabled = on;
    ctx.StateChanged(section, c);
  }
}

// Sends Clicked to the statistics text, which restarts the count for the current HivePath. Nothing
// happens when no control has kIdHiveStats.
void ClickStatistics(PickerContext& ctx) {
  int s = 0, c = 0;
  if (ctx.FindID(kIdHiveStats, &s, &c)) ctx.SendControlEvent(s, c, EventClicked);
}

// Shows the colour settings of `from` in the viewer at once (the viewer thread takes them and
// draws the whole grid again).
template <class Names>
void ShowColors(PickerContext& ctx, const settings::SettingsHeap& from, const Names& names) {
  // Only the named variables are copied, so the hand-over carries just these colours.
  settings::SettingsHeap colors;
  for (const char* name : names) colors.Set(name, from.Get(name));
  ctx.GiveViewer(colors, viewer::SettingsHandOver::kShow);
}

}  // namespace

void FontNameComboBoxProc(PickerContext& ctx, int section, int control, PickerEvent event) {
  if (event != EventInit) return;
  const std::string name = ctx.working.GetString("FontName");
  std::vector<std::string> fonts = ctx.host->FixedPitchFonts();
  // The list is sorted first because std::unique removes only adjacent repeats. For example, {B,
  // A, B} becomes {A, B}.
  std::sort(fonts.begin(), fonts.end());
  fonts.erase(std::unique(fonts.begin(), fonts.end()), fonts.end());
  ControlState& state = ctx.MutableState(section, control);
  state.items = std::move(fonts);
  // Stays -1 when the stored FontName is not among the host's fixed-pitch fonts.
  state.selected = -1;
  for (std::size_t i = 0; i < state.items.size(); ++i)
    if (state.items[i] == name) state.selected = static_cast<int>(i);
  ctx.StateChanged(section, control);
}

void AlphaSpinButtonProc(PickerContext& ctx, int section, int, PickerEvent event) {
  if (event != EventClicked && event != EventInit && event != EventDestroy) return;
  // Without transparency support, the checkbox, level and spin controls are disabled and the
  // window is left alone.
  if (!ctx.host->TransparencyAvailable()) {
    for (std::uint16_t id : {kIdTransparent, kIdAlphaLevel, kIdAlphaSpin}) SetEnabledByID(ctx, section, id, false);
    return;
  }
  // Previews the working values at once. Cancel restores working from backup before Destroy
  // arrives, so closing shows the kept values again.
  if (viewer::WindowServices* window = ctx.viewer->window)
    window->SetTransparency(ctx.working.GetInt("Transparent") != 0, static_cast<std::uint32_t>(ctx.working.GetInt("AlphaLevel")));
}

void PickColorButtonProc(PickerContext& ctx, int, int, PickerEvent event) {
  if (event == EventClicked) {
    int s = 0, c = 0;
    // A colour must be selected in the list, because its index names the variable to edit.
    if (!ctx.FindID(kIdColorList, &s, &c) || ctx.State(s, c).selected < 0) return;
    const std::string var = ColorVariableForIndex(ctx.State(s, c).selected);
    auto color = static_cast<std::uint32_t>(ctx.working.GetInt(var));
    // Copies the stored custom colours into 64 bytes. Shorter data leaves the rest zero, and
    // longer data is cut off.
    std::array<std::uint8_t, 64> custom{};
    const std::vector<std::uint8_t> stored = ctx.working.GetBinary("CustomColors");
    std::copy_n(stored.begin(), std::min(stored.size(), custom.size()), custom.begin());
    ctx.host->PickColor(&color, custom.data());
    // Both values are stored whatever the dialog returned, and then only this one colour is
    // previewed.
    ctx.working.SetBinary("CustomColors", custom.data(), custom.size());
    ctx.working.SetInt(var, color);
    ShowColors(ctx, ctx.working, std::array<const char*, 1>{var.c_str()});
  } else if (event == EventDestroy) {
    // On close, the viewer gets every colour back from backup, which undoes any unapplied
    // previews.
    ShowColors(ctx, ctx.backup, kColorVariables);
  }
}

void HiveBrowseButtonProc(PickerContext& ctx, int, int, PickerEvent event) {
  if (event != EventClicked) return;
  std::string folder;
  if (ctx.host->ChooseFolder("Choose Hive Location", ctx.working.GetString("HivePath"), &folder))
    ctx.SetVariable("HivePath", folder);
  // Statistics are refreshed even when the folder choice is cancelled.
  ClickStatistics(ctx);
}

void HiveCompressionButtonProc(PickerContext& ctx, int section, int, PickerEvent event) {
  // The control is disabled only on Init. When compression is available it is left as the page set
  // it.
  if (event == EventInit && !ctx.host->CompressionAvailable()) SetEnabledByID(ctx, section, kIdHiveCompression, false);
}

void HiveStatsTextProc(PickerContext& ctx, int section, int control, PickerEvent event) {
  if (event == EventInit) {
    // Init starts the first count by sending itself Clicked.
    ctx.SendControlEvent(section, control, EventClicked);
  } else if (event == EventClicked) {
    // This placeholder stays until DeliverStatsText puts in the worker's sentence.
    ctx.MutableState(section, control).text = "...";
    ctx.StateChanged(section, control);
    // The worker gets the folder, not the context: it may outlive the preferences.
    StatsChannel::StartWorker(ctx.stats, ctx.working.GetString("HivePath"));
  }
}

void HiveClearButtonProc(PickerContext& ctx, int, int, PickerEvent event) {
  if (event != EventClicked) return;
  const std::string folder = ctx.working.GetString("HivePath");
  // Counted on this thread so the question can show the folder's current size.
  const engine::HiveFolderStats stats = engine::CountHiveFiles(folder);
  if (ctx.host->AskYesNo(ClearConfirmText(folder, stats.bytes), "Confirmation")) {
    const std::uint64_t deleted = engine::DeleteHiveFiles(folder);
    ctx.host->ShowMessage(DeletedText(deleted), "Finished", BoxKind::kInformation);
  }
  ClickStatistics(ctx);
}

void EditBrowseButtonProc(PickerContext& ctx, int, int, PickerEvent event) {
  if (event != EventClicked) return;
  std::string program;
  if (ctx.host->ChooseProgram("Choose External Editor", &program)) ctx.SetVariable("EditProgram", program);
}

void ShellIntButtonProc(PickerContext& ctx, int section, int control, PickerEvent event) {
  if (event == EventInit) {
    // The tick shows what is installed, not a stored setting.
    ctx.MutableState(section, control).checked = ctx.host->IsShellIntegrationInstalled();
    ctx.StateChanged(section, control);
  } else if (event == EventApply) {
    const bool wanted = ctx.State(section, control).checked;
    // The system is changed only when the tick differs from the installed state. A failure shows a
    // warning built from the wanted state.
    if (wanted != ctx.host->IsShellIntegrationInstalled() && !ctx.host->SetShellIntegration(wanted))
      ctx.host->ShowMessage(ShellIntegrationErrorText(wanted), "Error", BoxKind::kWarning);
  }
}

void UpdateDaysLeftTextProc(PickerContext& ctx, int section, int control, PickerEvent event) {
  if (event != EventRefresh && event != EventApply && event != EventInit) return;
  // Recomputed from the current file time and the working update settings, so Refresh shows a new
  // check at once.
  ctx.MutableState(section, control).text =
      DaysLeftText(static_cast<std::int64_t>(platform::CurrentFileTime()), ctx.working.GetInt64("UpdatesLastChecked"),
                   ctx.working.GetInt("UpdatesCheckInterval"), ctx.working.GetInt("UpdatesEnabled") != 0);
  ctx.StateChanged(section, control);
}

void UpdateNowButtonProc(PickerContext& ctx, int, int, PickerEvent event) {
  if (event != EventClicked) return;
  const UpdateCheckResult result = ctx.host->CheckForUpdatesNow();
  if (result.found) {
    int s = 0, c = 0;
    // ticked is false when no control has kIdUpdatesEnabled.
    const bool ticked = ctx.FindID(kIdUpdatesEnabled, &s, &c) && ctx.State(s, c).checked;
    // The notice starts from the box and may change it; its answer becomes the viewer's current
    // value, handed to the viewer thread, which alone changes the current settings.
    const bool enabled = ctx.host->ShowUpdateNotice(result, ticked);
    settings::SettingsHeap answer;
    answer.SetInt("UpdatesEnabled", enabled ? 1 : 0);
    viewer::PostSettings(*ctx.viewer, answer, viewer::SettingsHandOver::kShow);
    // SetVariable also sets the box on the page to match the answer.
    ctx.SetVariable("UpdatesEnabled", enabled ? "1" : "0");
  } else {
    ctx.host->ShowMessage("No updates are available.", "Updates", BoxKind::kInformation);
  }
  // The check time is stored found or not. It is written with SetInt64, not SetVariable, so only
  // the Refresh below updates the days-left text.
  ctx.working.SetInt64("UpdatesLastChecked", platform::CurrentFileTime());
  ctx.BroadcastEvent(EventRefresh);
}

void IPaidButtonProc(PickerContext& ctx, int, int, PickerEvent event) {
  if (event != EventClicked) return;
  // Only the working copy changes; it reaches the stored settings on Apply.
  ctx.working.SetInt("IPaid", 1);
  ctx.SetDonateButtonVisible(false);
}

void JustKiddingButtonProc(PickerContext& ctx, int, int, PickerEvent event) {
  if (event != EventClicked) return;
  ctx.working.SetInt("IPaid", 0);
  ctx.SetDonateButtonVisible(true);
}

void DonateButtonProc(PickerContext& ctx, int, int, PickerEvent event) {
  if (event == EventClicked) ctx.host->OpenAddress(DonationAddress());
}

}  // namespace orvane::prefs
