// The command handler's loop: pop, dispatch to the group that owns the code, and the commands
// that touch neither the view position nor the file (quit, redraw requests, status, saving,
// the update notice).
#include "viewer/commands.h"

#include "viewer/viewer.h"
#include "viewer/commands_internal.h"
#include "viewer/settings_apply.h"
#include "viewer/window_services.h"

namespace orvane::viewer {

namespace commands {

void PostRedrawBoth(viewer::Viewer& viewer) {
  viewer.queue.Post(viewer::CmdRedrawText);
  viewer.queue.Post(viewer::CmdRedrawInfo);
}

void ClearStatus(viewer::Viewer& viewer) { viewer.queue.Post(viewer::CmdSetStatus); }

std::int64_t TextRows(viewer::Viewer& viewer) {
  const std::int64_t rows = viewer.Rows();
  return rows > 2 ? rows - 2 : 0;
}

WindowServices* Window(viewer::Viewer& viewer) { return viewer.window; }

namespace {

// Quit, redraw requests, status, saving and the update notice.
bool ExecuteOther(CommandRun& run, const viewer::ViewerCommand& command) {
  viewer::Viewer& viewer = run.viewer;
  switch (command.code) {
    case viewer::CmdQuit:
      viewer.quitRequested = true;
      return true;
    case viewer::CmdRedrawText:
      viewer.textDirty = true;
      return true;
    case viewer::CmdRedrawInfo:
      viewer.infoDirty = true;
      return true;
    case viewer::CmdSetStatus: {
      const auto* text = command.PayloadAs<viewer::TextPayload>();
      std::string message = text ? text->text : std::string();
      std::string& shown = command.p1 == viewer::kStatusNotice ? viewer.notice : viewer.statusMessage;
      // A new status must reach the bottom bar even when nothing else redraws it.
      if (message != shown) viewer.infoDirty = true;
      shown = std::move(message);
      return true;
    }
    case viewer::CmdSaveSettings:
      SaveSettings(viewer);
      return true;
    case viewer::CmdApplySettings:
      ExecuteSettingsHandOver(viewer, command);
      return true;
    case viewer::CmdShowUpdateNotice:
      if (command.p5 && Window(viewer)) Window(viewer)->ShowUpdateNotice(*command.p5);
      return true;
    default:
      return false;
  }
}

void Execute(CommandRun& run, const viewer::ViewerCommand& command) {
  if (ExecuteOther(run, command) || ExecuteWindow(run, command)) return;
  if (!run.view) return;  // the rest acts on a file view
  if (ExecuteNavigation(run, command) || ExecuteViewMode(run, command) ||
      ExecuteSearch(run, command) || ExecuteFile(run, command))
    return;
  // Codes without a handler are ignored.
}

}  // namespace
}  // namespace commands

void ExecuteCommands(viewer::Viewer& viewer) {
  commands::CommandRun run{viewer, viewer.view.get()};
  viewer::ViewerCommand command;
  while (viewer.queue.Pop(&command)) {
    commands::Execute(run, command);
    command = viewer::ViewerCommand();  // frees the payload before the next pop
  }
  if (run.endWaitMark) viewer.queue.Post(viewer::CmdEndWhenScanned);
}

}  // namespace orvane::viewer
