// The command handler: executes the commands of the queue on the viewer thread. It is the only
// place where view state changes, apart from the key step's search keys and prompts.
#pragma once
#include <string>

#include "viewer/viewer_command.h"

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::viewer {

// Pops and executes commands until the queue is empty; then, when an End is waiting for the
// scan, posts CmdEndWhenScanned.
void ExecuteCommands(viewer::Viewer& viewer);

// The status texts and dialog texts of the commands.
inline constexpr const char* kSearchedPastEnd = "Searched past end of file (press R to reset)";
inline constexpr const char* kTailingNoticeTitle = "Tailing";

// The message shown when the editor could not be started (result: the shell's code).
std::string EditorErrorText(const std::string& program, const std::string& fileName, int result);

// The tail update's callback (runs on the scanner thread when the rescan ends).
void TailRescanFinished(bool ok, void* viewer);

}  // namespace orvane::viewer
