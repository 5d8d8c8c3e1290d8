#include "viewer/file_view.h"

#include <array>

#include "console/console.h"
#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/hive_config.h"
#include "platform/clock.h"
#include "platform/error_text.h"
#include "platform/event.h"
#include "platform/session.h"
#include "search/case_tables.h"
#include "viewer/apply_options.h"
#include "viewer/commands.h"
#include "viewer/engine_config.h"
#include "viewer/info_bars.h"
#include "viewer/key_step.h"
#include "viewer/search_host.h"
#include "viewer/settings_apply.h"
#include "viewer/text_area.h"
#include "viewer/window_chrome.h"
#include "viewer/window_services.h"

namespace orvane::viewer {

namespace {

constexpr std::uint32_t kInputCapacity = 1000;

void ResetViewerState(Viewer& viewer) {
  // Commands left over from the previous file view (a tail update's End, say) mean nothing here.
  ViewerCommand leftover;
  while (viewer.queue.Pop(&leftover)) {
  }
  viewer.quitRequested = false;
  viewer.scrollDelta = 0;
  viewer.scrollPending = false;
  viewer.loopCount = 0;
  viewer.pendingEnd = false;
  viewer.helpPage = 0;
  viewer.fileInfoShown = false;
  viewer.junkFilter = false;
  viewer.alwaysOnTop = false;
  viewer.remoteDesktop = false;
  viewer.infoDirty = true;
  viewer.textDirty = true;
  viewer.statusMessage.clear();
  viewer.notice.clear();
  const std::uint32_t now = platform::TickCount();
  viewer.lastEscTick = now - 1001;
  viewer.tailIntervalMs = 1000;
  viewer.lastTailCheckTick = now;
  viewer.openAnother = false;
}

void ConfigureHive(Viewer& viewer) {
  engine::SetHiveEnabled(viewer.settings.GetInt("HiveEnabled") != 0);
  engine::SetHiveCompression(viewer.settings.GetInt("HiveCompression") != 0);
  engine::SetHiveFolder(viewer.settings.GetString("HivePath"));
}

// The start-up side of the handshake, seen from the viewer thread: announce, wait for the front
// end to bind the window side, confirm.
void Handshake(ViewerStart& start) {
  start.ready = 1;
  while (start.ready.load() != 0) platform::SleepMs(1);
  start.ready = 1;
}

// Replaces the file view under viewLock, so the timer tick never sees one being built or torn
// down; the old one is destroyed outside the lock, in the engine's order.
void SwapView(Viewer& viewer, std::unique_ptr<FileView> next) {
  std::unique_ptr<FileView> old;
  {
    std::lock_guard<std::mutex> hold(viewer.viewLock);
    old = std::move(viewer.view);
    viewer.view = std::move(next);
  }
  if (old) old->DestroyEngine();
}

bool ScanComplete(const Viewer& viewer) {
  return viewer.view->textSource && viewer.view->textSource->IsComplete();
}

}  // namespace

std::string OpenErrorText(const std::string& fileName, std::uint32_t osError) {
  std::string reason = platform::ErrorText(osError);
  if (reason.size() > 1024) reason.resize(1024);
  return "Could not open file: " + fileName + "\n\nReason: " + reason;
}

bool BeginFileView(Viewer& viewer, ViewerStart& start, bool handshake) {
  platform::BeginFineTimer();
  viewer.start = &start;
  viewer.console = start.console;
  SwapView(viewer, std::make_unique<FileView>());
  FileView& view = *viewer.view;
  ResetViewerState(viewer);
  ConfigureHive(viewer);
  search::FillCaseTables();
  view.wrap = viewer.settings.GetInt("WrapText") == 1;
  view.wrapWidth = viewer::ComputeWrapWidth(viewer);
  viewer.console->SetControlKeyCommands(false);
  viewer.console->ResetInput(kInputCapacity);
  if (handshake) Handshake(start);

  std::string name;
  settings::SplitFileArgument(start.fileArgument, &name, &view.options);
  if (!name.empty() && name.front() == '"') name.erase(0, 1);
  if (!name.empty() && name.back() == '"') name.pop_back();
  view.fileName = name;
  for (const auto& entry : start.options) view.options.insert(entry);  // glued items win
  viewer::SetTitle(viewer);

  auto file = viewer::OpenFile(viewer, view.fileName);
  if (file->Status() != engine::BlockFileStatus::Ok) {
    if (viewer.window)
      viewer.window->ShowMessage(OpenErrorText(view.fileName, file->LastOsError()), kOpenErrorCaption,
                                 viewer::MessageIcon::kError);
    platform::EndFineTimer();
    file.reset();
    SwapView(viewer, nullptr);
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(viewer.viewLock);
    view.file = std::move(file);
  }

  const std::uint32_t index = viewer.settings.GetInt("DetectParsers") != 0
                                  ? static_cast<std::uint32_t>(viewer::DetectParser(viewer))
                                  : 0;
  viewer::CreateParser(viewer, index);
  viewer::Rebuild(viewer, true, false);
  viewer::SetTitle(viewer);
  viewer.remoteDesktop = platform::IsRemoteSession();
  viewer::ApplySettings(viewer, viewer.settings);
  if (viewer.settings.GetInt("Maximized") != 1 && viewer.settings.GetInt("AlwaysMaximized") != 1 &&
      viewer.window)
    viewer.window->ShowNormal(start.showCommand);
  return true;
}

void LoopPass(Viewer& viewer, LoopState& state) {
  FileView& view = *viewer.view;
  if (viewer.loopCount < 10) {
    viewer.queue.Post(CmdRedrawText);
    viewer.queue.Post(CmdRedrawInfo);
  }
  if (viewer.loopCount == 4 && !view.options.empty()) {
    viewer::ApplyOptions(viewer, view.options);
    viewer::ApplySettings(viewer, viewer.settings);
  }
  if (viewer.loopCount == 5 && viewer.window) viewer.window->StartUpdateCheck();
  if (state.idleCountdown > 0) --state.idleCountdown;
  if (!view.scanDoneNoted) viewer.queue.Post(CmdRedrawInfo);
  if (!view.search.searching && ScanComplete(viewer) && state.idleCountdown == 0) {
    std::array<platform::Event*, 2> events{&viewer.console->GetInputEvent(), &viewer.queue.WakeEvent()};
    platform::WaitForAny(events, state.idleWaitMs);
    state.idleCountdown = 3;
  }
  ++viewer.loopCount;

  viewer::ExecuteCommands(viewer);
  // A command may have ended the file view's engine (never) or switched sources; re-read.
  viewer::ApplyLineScroll(viewer);

  const int rows = viewer.Rows();
  if (!ScanComplete(viewer)) {
    viewer.infoDirty = true;
    if (view.current && view.topLine + static_cast<std::uint64_t>(rows) - 1 >= view.current->GetLineCount())
      viewer.textDirty = true;
  }
  if (ScanComplete(viewer) && !view.scanDoneNoted) {
    view.scanDoneNoted = true;
    viewer.infoDirty = true;
    viewer.textDirty = true;
  }
  if (viewer.infoDirty) {
    viewer.infoDirty = false;
    viewer::DrawBars(viewer);
  }
  if (viewer.textDirty) {
    viewer.textDirty = false;
    viewer::DrawTextArea(viewer, 0, -1);
    viewer::UpdateScrollBars(viewer);
  }

  // Keys read in this pass act first: a search step run now, with their commands (Esc's
  // CmdCancelSearch) still queued, would not give way to them and could run a long line to
  // its end before the cancel is seen.
  const bool keysRead = viewer.console->KeyAvailable();
  while (viewer::KeyStep(viewer)) {
  }
  if (view.search.searching && !keysRead) viewer::ViewerSearchStep(viewer);
  if (viewer.pendingEnd && ScanComplete(viewer)) {
    viewer.pendingEnd = false;
    // The bars drawn above may still say "(Waiting for file scan to finish)": the End that was
    // waiting can have run in this very pass, before the end of the scan was noticed.
    viewer.infoDirty = true;
  }

  viewer.console->GotoXY(0, 0);
  viewer.console->Refresh();

  if (view.current) {
    const std::uint64_t count = view.current->GetLineCount();
    if (count != 0 && view.topLine >= count) {
      view.topLine = count - 1;
      viewer.textDirty = false;
    }
  }
  viewer::UpdateScrollBars(viewer);
  if (viewer.loopCount > 20 && !ScanComplete(viewer)) platform::SleepMs(viewer.remoteDesktop ? 100 : 10);
}

void RunLoop(Viewer& viewer) {
  LoopState state;
  do {
    LoopPass(viewer, state);
  } while (!viewer.quitRequested);
}

void EndFileView(Viewer& viewer) {
  platform::EndFineTimer();
  viewer::SaveSettings(viewer);
  SwapView(viewer, nullptr);
  if (viewer.window) viewer.window->FileViewEnded();
}

int RunFileView(ViewerStart& start) {
  Viewer& viewer = *start.viewer;
  if (!BeginFileView(viewer, start, true)) {
    // A failed open ends like a normal end, so the front end goes on (next file or exit).
    if (viewer.window) viewer.window->FileViewEnded();
    return kFileViewOpenFailed;
  }
  RunLoop(viewer);
  EndFileView(viewer);
  return kFileViewOk;
}

void TimerTick(Viewer& viewer) {
  std::lock_guard<std::mutex> hold(viewer.viewLock);
  FileView* view = viewer.view.get();
  if (!view || !view->file) return;
  const bool changed = engine::HasChanged(*view->file);
  if (changed) viewer.queue.Post(CmdRedrawInfo);
  if (!view->tailing) return;
  const std::uint32_t now = platform::TickCount();
  if (now - viewer.lastTailCheckTick > viewer.tailIntervalMs &&
      (changed || viewer.settings.GetInt("TailingForceUpdate") == 1)) {
    viewer.queue.Post(CmdTailUpdate);
    viewer.lastTailCheckTick = now;
  }
}

}  // namespace orvane::viewer
