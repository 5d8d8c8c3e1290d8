#include "viewer/settings_apply.h"

#include <initializer_list>
#include <string>

#include "viewer/viewer.h"
#include "console/console.h"
#include "engine/block_copy.h"
#include "engine/file_lines_db.h"
#include "engine/hive_config.h"
#include "settings/catalogue.h"
#include "viewer/window_services.h"

namespace orvane::viewer {

namespace {

// Milliseconds per unit of "TailingIntervalUnit"; 0 for a word it does not know.
std::uint32_t TailUnitMs(const std::string& unit) {
  if (unit == "milliseconds") return 1;
  if (unit == "seconds") return 1000;
  if (unit == "minutes") return 60000;
  if (unit == "hours") return 3600000;
  if (unit == "days") return 86400000;
  return 0;
}

}  // namespace

void ApplySettings(viewer::Viewer& viewer, const settings::SettingsHeap& newValues) {
  settings::SettingsHeap& current = viewer.settings;
  // N: the new values where given, the current ones elsewhere.
  settings::SettingsHeap n(newValues);
  n.SetParent(&current);
  // New values enter within their ranges; those in force already are left alone (a terminal
  // narrower than a window's minimum keeps its "Width").
  settings::FitHeapToCatalogue(n, &current);
  auto num = [&n](const char* name) { return static_cast<std::uint32_t>(n.GetInt(name)); };
  WindowServices* window = viewer.window;
  // The window is changed where a value changes, and all through when the current settings
  // themselves are applied (a file view's start, an option): an Apply of a tab size neither
  // sets the font again nor sizes the window.
  const bool everything = &newValues == &current;
  auto changed = [&](std::initializer_list<const char*> names) {
    if (everything) return true;
    for (const char* name : names)
      if (n.GetString(name) != current.GetString(name)) return true;
    return false;
  };

  if (window && changed({"TextColor.Background"})) window->SetBackgroundColor(num("TextColor.Background"));
  engine::DetectCpuFeatures(num("DisableSIMD") == 1);
  if (window && changed({"FontName", "FontSize"})) {
    window->SetFont(n.GetString("FontName"), static_cast<int>(num("FontSize")));
    window->FitWindow();
  }

  viewer.tailIntervalMs = num("TailingInterval") * TailUnitMs(n.GetString("TailingIntervalUnit"));

  if (num("Maximized") == 1 || num("AlwaysMaximized") == 1) {
    if (window) window->ShowMaximized();
  } else if (viewer.console && (static_cast<int>(num("Width")) != viewer.Columns() ||
                                static_cast<int>(num("Height")) != viewer.Rows())) {
    auto record = std::make_unique<viewer::ResizeRecord>();
    record->columns = static_cast<std::int32_t>(num("Width"));
    record->rows = static_cast<std::int32_t>(num("Height"));
    viewer.queue.ReplaceAtFront(viewer::ViewerCommand(viewer::CmdResize, 0, 0, 0, 0, std::move(record)));
    if (window) window->FitWindow();
  }

  if (viewer::FileView* view = viewer.view.get()) {
    const std::uint32_t wrap = num("WrapText");
    if ((wrap == 1 && !view->wrap) || (wrap == 0 && view->wrap)) viewer.queue.Post(viewer::CmdSetWrap, wrap);
    if (view->textSource && num("TabSize") != view->textSource->GetTabSize())
      viewer.queue.Post(viewer::CmdSetTabSize, num("TabSize"));
  }

  if (window && changed({"Transparent", "AlphaLevel"})) window->SetTransparency(num("Transparent") != 0, num("AlphaLevel"));

  bool reread = false;
  const std::uint32_t granularity = num("SeekGranularityLog2");
  if (granularity != static_cast<std::uint32_t>(current.GetInt("SeekGranularityLog2"))) {
    current.SetInt("SeekGranularityLog2", granularity);
    reread = true;
  }
  // The current settings themselves may already hold a new granularity (a "?_" option of this
  // run is set there before it is applied): the open text lines follow the value in force.
  if (everything && viewer.view && viewer.view->textSource &&
      viewer.view->textSource->GetChunkShift() != granularity)
    reread = true;

  engine::SetHiveFolder(n.GetString("HivePath"));
  engine::SetHiveEnabled(num("HiveEnabled") != 0);
  engine::SetHiveMinimumSize(static_cast<std::uint64_t>(n.GetInt64("HiveMinSizeKB")) * 1024);
  engine::SetHiveCompression(num("HiveCompression") != 0);

  current.Merge(n);

  if (reread) viewer.queue.PostOrReplace(viewer::ViewerCommand(viewer::CmdReread));
  viewer.queue.Post(viewer::CmdRedrawText);
  viewer.queue.Post(viewer::CmdRedrawInfo);
}

void PostSettings(viewer::Viewer& viewer, const settings::SettingsHeap& values, SettingsHandOver how) {
  viewer.queue.PostEvenIfSuspended(viewer::ViewerCommand(viewer::CmdApplySettings, static_cast<std::uint32_t>(how), 0, 0,
                                                         0, std::make_unique<SettingsPayload>(values)));
}

void ExecuteSettingsHandOver(viewer::Viewer& viewer, const viewer::ViewerCommand& command) {
  if (const auto* payload = command.PayloadAs<SettingsPayload>())
    ApplyHandedOver(viewer, payload->values, static_cast<SettingsHandOver>(command.p1));
}

void ApplyHandedOver(viewer::Viewer& viewer, const settings::SettingsHeap& values, SettingsHandOver how) {
  if (how == SettingsHandOver::kApply) {
    ApplySettings(viewer, values);
    SaveSettings(viewer);
    return;
  }
  viewer.settings.Merge(values);
  if (viewer.window) viewer.window->SetBackgroundColor(static_cast<std::uint32_t>(viewer.settings.GetInt("TextColor.Background")));
  viewer.queue.Post(viewer::CmdRedrawText);
  viewer.queue.Post(viewer::CmdRedrawInfo);
}

void SaveSettings(viewer::Viewer& viewer) {
  settings::SettingsHeap& current = viewer.settings;
  WindowServices* window = viewer.window;
  current.SetInt("Maximized", window && window->IsMaximized() ? 1 : 0);
  WindowRect rect;
  if (current.GetInt("Maximized") == 0 && window && window->GetWindowRect(&rect)) {
    current.SetString("X", std::to_string(rect.left));
    current.SetString("Y", std::to_string(rect.top));
  }
  current.SaveToRegistry();
}

}  // namespace orvane::viewer
