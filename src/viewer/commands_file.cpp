// The file commands: reading the file again, opening another file (here or in a new window),
// the external editor, and tailing (the notice, the tail update and its callback).
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "platform/paths.h"
#include "viewer/commands.h"
#include "viewer/commands_internal.h"
#include "viewer/engine_config.h"
#include "viewer/settings_apply.h"
#include "viewer/window_services.h"

namespace orvane::viewer {

namespace {

// The text source each viewer's tail rescan runs on. The callback runs on the scanner thread
// while the viewer thread may be replacing the FileView's text source (destroying the old one
// waits for its scan, and so for the callback), so the callback must not read the FileView; it
// finds its source here instead. The viewer thread records the source before it starts the
// rescan, the callback takes the record. The mutex is a leaf lock.
class TailTargets {
 public:
  void Set(const void* viewer, engine::CFileLinesDB* source) {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& entry : targets_) {
      if (entry.first == viewer) {
        entry.second = source;
        return;
      }
    }
    targets_.emplace_back(viewer, source);
  }
  // The recorded source, removed; null when none was recorded.
  engine::CFileLinesDB* Take(const void* viewer) {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = targets_.begin(); it != targets_.end(); ++it) {
      if (it->first == viewer) {
        engine::CFileLinesDB* source = it->second;
        targets_.erase(it);
        return source;
      }
    }
    return nullptr;
  }

 private:
  std::mutex lock_;
  std::vector<std::pair<const void*, engine::CFileLinesDB*>> targets_;  // guarded by lock_
};

TailTargets& Targets() {
  static TailTargets targets;
  return targets;
}

const char* EditorErrorReason(int result) {
  switch (result) {
    case 2: return "The specified file was not found";
    case 3: return "The specified path was not found";
    case 5: return "The operating system denied access to the specified file";
    case 8: return "There was not enough memory to complete the operation";
    // "\xAE" is the registered sign of the Windows ANSI code page.
    case 11: return "The .exe file is invalid (non-Win32\xAE .exe or error in .exe image)";
    case 26: return "A sharing violation occurred";
    case 27: return "The file name association is incomplete or invalid";
    case 28: return "The DDE transaction could not be completed because the request timed out";
    case 29: return "The DDE transaction failed";
    case 30:
      return "The DDE transaction could not be completed because other DDE transactions were "
             "being processed";
    case 31:
      return "There is no application associated with the given file name extension. This error "
             "will also be returned if you attempt to print a file that is not printable";
    case 32: return "The specified dynamic-link library was not found";
    default: return "Unknown error code";
  }
}

}  // namespace

std::string EditorErrorText(const std::string& program, const std::string& fileName, int result) {
  return "Unable to launch '" + program + "' to edit the file '" + fileName +
         "'.\n\nThe error code is: '" + EditorErrorReason(result) + " (" + std::to_string(result) +
         ").'";
}

// Whether the rescan ended well or not (a block it could not read), the lines it published are
// new: the cached chunks go and the view is redrawn either way, so the outcome is not looked at.
void TailRescanFinished(bool /*ok*/, void* viewerData) {
  auto* viewer = static_cast<viewer::Viewer*>(viewerData);
  engine::CFileLinesDB* source = Targets().Take(viewerData);
  // A source that is being torn down (its file view ends or a rebuild replaces it) has nothing
  // to show any more.
  if (source && source->IsAbortRequested()) return;
  if (source) source->DropAllChunks();
  if (viewer->settings.GetInt("TailingJumpToEnd") == 1) viewer->queue.Post(viewer::CmdEnd);
  viewer->queue.Post(viewer::CmdRedrawInfo);
  viewer->queue.Post(viewer::CmdRedrawText);
}

namespace commands {

namespace {

void Reread(CommandRun& run) {
  viewer::Viewer& viewer = run.viewer;
  viewer::FileView& view = *run.view;
  view.topLine = 0;
  view.wrapWidth = ComputeWrapWidth(viewer);
  Rebuild(viewer, true, true);
  // An empty file has no position 0 to seek to; its position is 0 anyway.
  if (view.file && view.file->GetSize() > 0) view.file->Seek(0);
  PostRedrawBoth(viewer);
  view.search.nextSearchLine = 0;
  ClearStatus(viewer);
}

void Open(CommandRun& run) {
  viewer::Viewer& viewer = run.viewer;
  std::string name;
  if (Window(viewer) && Window(viewer)->ChooseFile("Open", &name)) {
    viewer.nextFileName = name;
    viewer.openAnother = true;
    viewer.queue.Post(viewer::CmdQuit);
  }
  ClearStatus(viewer);
}

void OpenNewWindow(CommandRun& run) {
  viewer::Viewer& viewer = run.viewer;
  std::string name;
  if (Window(viewer) && Window(viewer)->ChooseFile("Open in New Window", &name)) {
    SaveSettings(viewer);
    Window(viewer)->LaunchNewWindow(name);
  }
  ClearStatus(viewer);
}

void OpenHere(CommandRun& run, const viewer::ViewerCommand& command) {
  viewer::Viewer& viewer = run.viewer;
  const auto* name = command.PayloadAs<viewer::TextPayload>();
  if (!name) return;
  viewer.nextFileName = name->text;
  viewer.openAnother = true;
  viewer.queue.Post(viewer::CmdQuit);
  ClearStatus(viewer);
}

void EditFile(CommandRun& run) {
  viewer::Viewer& viewer = run.viewer;
  WindowServices* window = Window(viewer);
  if (!window) return;
  const std::string program = viewer.settings.GetString("EditProgram");
  const std::string& fileName = run.view->fileName;
  // The absolute path, so that no name (one starting with "-" or "+", say) reads as an option
  // or a command to the editor.
  const int result = window->LaunchEditor(program, " \"" + platform::AbsolutePath(fileName) + "\"");
  if (result > 32) return;
  window->ShowMessage(EditorErrorText(program, fileName, result), "Error", MessageIcon::kError);
}

void SetTailing(CommandRun& run, bool on) {
  viewer::Viewer& viewer = run.viewer;
  if (on && viewer.settings.GetInt("DisableTailWarning") == 0 && Window(viewer)) {
    // The box starts as "DisableTailWarning", which is clear here.
    const bool dontShowAgain =
        Window(viewer)->ShowTailingNotice(viewer.settings.GetString("_TailingNotice"), false);
    viewer.settings.SetInt("DisableTailWarning", dontShowAgain ? 1 : 0);
    viewer.queue.Post(viewer::CmdSaveSettings);
  }
  run.view->tailing = on;
  viewer.queue.Post(viewer::CmdRedrawInfo);
}

// Rescans the end of a growing file: from the line before the one holding the byte
// "TailingBacktrackKB" kilobytes before the last byte seen so far.
void TailUpdate(CommandRun& run) {
  viewer::Viewer& viewer = run.viewer;
  viewer::FileView& view = *run.view;
  engine::CFileLinesDB* source = view.textSource.get();
  if (!view.tailing || !source || !view.file || !source->IsComplete()) return;
  const std::uint64_t size = view.file->GetSize();
  const std::uint64_t last = size > 0 ? size - 1 : 0;
  const std::uint64_t back =
      static_cast<std::uint64_t>(std::max(0, viewer.settings.GetInt("TailingBacktrackKB"))) * 1024;
  const std::uint64_t start = last < back ? 0 : last - back;
  std::uint64_t line = 0;
  if (!source->FindLineForOffset(start, &line)) line = 0;
  if (line > 0) --line;
  view.scanDoneNoted = false;
  Targets().Set(&viewer, source);
  if (!source->Rescan(line, TailRescanFinished, &viewer)) Targets().Take(&viewer);
}

}  // namespace

bool ExecuteFile(CommandRun& run, const viewer::ViewerCommand& command) {
  switch (command.code) {
    case viewer::CmdReread:
      Reread(run);
      return true;
    case viewer::CmdOpen:
      Open(run);
      return true;
    case viewer::CmdOpenNewWindow:
      OpenNewWindow(run);
      return true;
    case viewer::CmdOpenHere:
      OpenHere(run, command);
      return true;
    case viewer::CmdEditFile:
      EditFile(run);
      return true;
    case viewer::CmdToggleTailing:
      run.viewer.queue.Post(viewer::CmdSetTailing, run.view->tailing ? 0 : 1);
      return true;
    case viewer::CmdSetTailing:
      SetTailing(run, command.p1 != 0);
      return true;
    case viewer::CmdTailUpdate:
      TailUpdate(run);
      return true;
    default:
      return false;
  }
}

}  // namespace commands
}  // namespace orvane::viewer
