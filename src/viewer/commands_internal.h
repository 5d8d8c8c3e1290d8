// Private parts of the command handler: one run's state, the per-group executors and the small
// helpers they share. Viewer thread only.
#pragma once
#include <cstdint>

#include "viewer/viewer.h"
#include "viewer/viewer_command.h"

namespace orvane::viewer {
class WindowServices;
}

namespace orvane::viewer::commands {

// One run of ExecuteCommands, from the first pop until the queue is empty.
struct CommandRun {
  viewer::Viewer& viewer;
  viewer::FileView* view;  // null outside a file view: only commands that need none run then
  // End was asked for while the scan runs; when the run ends with the mark set, it posts
  // CmdEndWhenScanned so that the jump happens once the scan has finished. Navigation clears it.
  bool endWaitMark = false;
};

// Each executor handles the codes of its group and returns false for any other code.
bool ExecuteNavigation(CommandRun& run, const viewer::ViewerCommand& command);  // needs run.view
bool ExecuteViewMode(CommandRun& run, const viewer::ViewerCommand& command);    // needs run.view
bool ExecuteSearch(CommandRun& run, const viewer::ViewerCommand& command);      // needs run.view
bool ExecuteFile(CommandRun& run, const viewer::ViewerCommand& command);        // needs run.view
bool ExecuteWindow(CommandRun& run, const viewer::ViewerCommand& command);

// Post CmdRedrawText and CmdRedrawInfo.
void PostRedrawBoth(viewer::Viewer& viewer);
// Post CmdSetStatus without text: the status line is emptied when the command runs.
void ClearStatus(viewer::Viewer& viewer);
// Rows of the text area (the grid minus the two bars), never negative.
std::int64_t TextRows(viewer::Viewer& viewer);
// The window the viewer is shown in, or null when there is none.
WindowServices* Window(viewer::Viewer& viewer);

// The smallest grid a resize may ask for: the viewer's minimum, which the front end sets (a
// window keeps 80 x 10, a terminal's grid follows the terminal).
void ClampToMinimumGrid(const viewer::Viewer& viewer, int* columns, int* rows);

}  // namespace orvane::viewer::commands
