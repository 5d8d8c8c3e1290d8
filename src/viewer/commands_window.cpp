// The window commands: always on top, transparency, and the new grid size after the window was
// sized. The resize is the one command that draws at once: the window shows the new grid now,
// not a pass later.
#include <algorithm>
#include <cstdint>

#include "console/console.h"
#include "viewer/commands_internal.h"
#include "viewer/engine_config.h"
#include "viewer/info_bars.h"
#include "viewer/text_area.h"
#include "viewer/window_chrome.h"
#include "viewer/window_services.h"

namespace orvane::viewer::commands {

// Raises each dimension to the viewer's minimum and never lowers it: with a minimum of 80 x 10, a
// request for 60 x 25 becomes 80 x 25.
void ClampToMinimumGrid(const viewer::Viewer& viewer, int* columns, int* rows) {
  *columns = std::max(*columns, viewer.minGridColumns);
  *rows = std::max(*rows, viewer.minGridRows);
}

namespace {

void Resize(CommandRun& run, const viewer::ResizeRecord& record) {
  viewer::Viewer& viewer = run.viewer;
  console::Console* console = viewer.console;
  if (!console) return;
  int cols = record.columns;
  int rows = record.rows;
  ClampToMinimumGrid(viewer, &cols, &rows);

  const bool autoRefresh = console->GetAutoRefresh();
  console->SetAutoRefresh(false);
  // Compared before console->Resize changes the width.
  const bool columnsChanged = cols != console->Width();
  if (WindowServices* window = Window(viewer)) {
    window->SetExtraColumn(record.extraColumn);
    window->SetExtraRow(record.extraRow);
  }
  // A maximized window stores no grid size, so Width and Height keep the last unmaximized grid.
  if (record.maximized) {
    viewer.settings.SetInt("Maximized", 1);
  } else {
    viewer.settings.SetInt("Maximized", 0);
    viewer.settings.SetInt("Width", static_cast<std::uint32_t>(cols));
    viewer.settings.SetInt("Height", static_cast<std::uint32_t>(rows));
  }
  console->Resize(cols, rows, true);

  // The bars and the text area are drawn only for a file view.
  if (run.view) {
    DrawBars(viewer);
    DrawTextArea(viewer, 0, -1);
  }
  // Redraw requests already queued go to the back of the queue.
  viewer.queue.MoveToBack(viewer::ViewerCommand(viewer::CmdRedrawInfo));
  viewer.queue.MoveToBack(viewer::ViewerCommand(viewer::CmdRedrawText));
  if (run.view) {
    SetTitle(viewer);
    // Wrapped lines and hex lines are as wide as the window.
    if (columnsChanged && (run.view->wrap || run.view->hex)) Rebuild(viewer, false, false);
  }
  // Reapplies the stored always-on-top state after the resize.
  if (WindowServices* window = Window(viewer)) window->SetTopmost(viewer.alwaysOnTop);
  console->SetAutoRefresh(autoRefresh);
  viewer.queue.Post(viewer::CmdSaveSettings);
}

}  // namespace

bool ExecuteWindow(CommandRun& run, const viewer::ViewerCommand& command) {
  viewer::Viewer& viewer = run.viewer;
  WindowServices* window = Window(viewer);
  switch (command.code) {
    case viewer::CmdSetAlwaysOnTop:
      viewer.alwaysOnTop = command.p1 != 0;
      if (window) window->SetTopmost(viewer.alwaysOnTop);
      return true;
    case viewer::CmdToggleTransparency:
      // Any value other than 1 turns transparency on: 0 and 2 both become 1. CmdApplyTransparency
      // then reads the setting and treats any nonzero value as on.
      viewer.settings.SetInt("Transparent", viewer.settings.GetInt("Transparent") == 1 ? 0 : 1);
      viewer.queue.Post(viewer::CmdApplyTransparency);
      return true;
    case viewer::CmdApplyTransparency:
      if (window)
        window->SetTransparency(viewer.settings.GetInt("Transparent") != 0,
                                static_cast<std::uint32_t>(viewer.settings.GetInt("AlphaLevel")));
      return true;
    case viewer::CmdResize:
      // A resize command without a ResizeRecord payload still counts as handled and does nothing.
      if (const auto* record = command.PayloadAs<viewer::ResizeRecord>()) Resize(run, *record);
      return true;
    default:
      return false;
  }
}

}  // namespace orvane::viewer::commands
