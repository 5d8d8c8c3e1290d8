// The command handler's loop: pop, dispatch to the group that owns the code, and the commands
// that touch neither the view position nor the file (quit, redraw requests, status, saving,
// the update notice).
#include "viewer/commands.h"

#include "app/viewer.h"
#include "viewer/commands_internal.h"
#include "viewer/settings_apply.h"
#include "viewer/window_services.h"

namespace orvane::viewer {

namespace commands {

void PostRedrawBoth(app::Viewer& viewer) {
  viewer.queue.Post(app::CmdRedrawText);
  viewer.queue.Post(app::CmdRedrawInfo);
}

void ClearStatus(app::Viewer& viewer) { viewer.queue.Post(app::CmdSetStatus); }

std::int64_t TextRows(app::Viewer& viewer) {
  const std::int64_t rows = viewer.Rows();
  return rows > 2 ? rows - 2 : 0;
}

WindowServices* Window(app::Viewer& viewer) { return viewer.window; }

namespace {

// Quit, redraw requests, status, saving and the update notice.
bool ExecuteOther(CommandRun& run, const app::ViewerCommand& command) {
  app::Viewer& viewer = run.viewer;
  switch (command.code) {
    case app::CmdQuit:
      viewer.quitRequested = true;
      return true;
    case app::CmdRedrawText:
      viewer.textDirty = true;
      return true;
    case app::CmdRedrawInfo:
      viewer.infoDirty = true;
      return true;
    case app::CmdSetStatus: {
      const auto* text = command.PayloadAs<app::TextPayload>();
      std::string message = text ? text->text : std::string();
      // A new status must reach the bottom bar even when nothing else redraws it.
      if (message != viewer.statusMessage) viewer.infoDirty = true;
      viewer.statusMessage = std::move(message);
      return true;
    }
    case app::CmdSaveSettings:
      SaveSettings(viewer);
      return true;
    case app::CmdShowUpdateNotice:
      if (command.p5 && Window(viewer)) Window(viewer)->ShowUpdateNotice(*command.p5);
      return true;
    default:
      return false;
  }
}

void Execute(CommandRun& run, const app::ViewerCommand& command) {
  if (ExecuteOther(run, command) || ExecuteWindow(run, command)) return;
  if (!run.view) return;  // the rest acts on a file view
  if (ExecuteNavigation(run, command) || ExecuteViewMode(run, command) ||
      ExecuteSearch(run, command) || ExecuteFile(run, command))
    return;
  // Codes without a handler are ignored.
}

}  // namespace
}  // namespace commands

void ExecuteCommands(app::Viewer& viewer) {
  commands::CommandRun run{viewer, viewer.view.get()};
  app::ViewerCommand command;
  while (viewer.queue.Pop(&command)) {
    commands::Execute(run, command);
    command = app::ViewerCommand();  // frees the payload before the next pop
  }
  if (run.endWaitMark) viewer.queue.Post(app::CmdEndWhenScanned);
}

}  // namespace orvane::viewer
