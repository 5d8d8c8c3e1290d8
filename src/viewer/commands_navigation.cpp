// Moving the view: lines, pages, home and end (with the wait for the scan), columns, and the
// absolute positions from prompts, scroll bars and search hits.
//
// Vertical moves past the end are allowed where paging asks for it: the loop brings a top line
// beyond the last line back to it. Horizontal bounds are computed on signed 64-bit values, so a
// widest line narrower than the window gives a negative bound and no move.
#include <cstdint>

#include "engine/line_source.h"
#include "viewer/commands_internal.h"

namespace orvane::viewer::commands {

namespace {

// A navigation command cancels a waiting End.
void CancelEnd(CommandRun& run) {
  run.viewer.pendingEnd = false;
  run.endWaitMark = false;
}

std::int64_t Signed(std::uint64_t value) { return static_cast<std::int64_t>(value); }

void End(CommandRun& run) {
  viewer::FileView& view = *run.view;
  if (view.current->IsComplete()) {
    const std::uint64_t count = view.current->GetLineCount();
    const std::uint64_t textRows = static_cast<std::uint64_t>(TextRows(run.viewer));
    if (count > textRows) view.topLine = count - textRows;
  } else {
    run.viewer.pendingEnd = true;
    run.endWaitMark = true;
  }
  PostRedrawBoth(run.viewer);
}

void ColumnRight(CommandRun& run) {
  viewer::FileView& view = *run.view;
  if (view.wrap || view.hex) return;
  const std::int64_t maxLen = view.current->GetWidestLine();
  if (Signed(view.column) + 1 < maxLen - run.viewer.Columns()) ++view.column;
  PostRedrawBoth(run.viewer);
  CancelEnd(run);
}

void PageRight(CommandRun& run) {
  viewer::FileView& view = *run.view;
  if (view.hex) {
    view.column = 0;
  } else {
    const std::int64_t cols = run.viewer.Columns();
    const std::int64_t last = view.current->GetWidestLine() - cols - 1;  // last useful column
    // When every line fits in the window there is nothing to the right: stay.
    if (last >= 0) {
      if (Signed(view.column) + cols >= last)
        view.column = static_cast<std::uint64_t>(last);
      else
        view.column += static_cast<std::uint64_t>(cols);
    }
  }
  PostRedrawBoth(run.viewer);
  CancelEnd(run);
}

}  // namespace

bool ExecuteNavigation(CommandRun& run, const viewer::ViewerCommand& command) {
  viewer::Viewer& viewer = run.viewer;
  viewer::FileView& view = *run.view;
  if (!view.current) return false;  // no line source yet: nothing to move (the code is dropped)
  const std::uint64_t textRows = static_cast<std::uint64_t>(TextRows(viewer));
  const std::uint64_t cols = static_cast<std::uint64_t>(viewer.Columns());
  switch (command.code) {
    case viewer::CmdLineDown:
      if (view.topLine + 1 < view.current->GetLineCount()) {
        ++view.topLine;
        viewer.scrollPending = true;
        viewer.scrollDelta -= 1;
      }
      viewer.queue.Post(viewer::CmdRedrawInfo);
      CancelEnd(run);
      return true;
    case viewer::CmdLineUp:
      if (view.topLine > 0) {
        --view.topLine;
        viewer.scrollPending = true;
        viewer.scrollDelta += 1;
      }
      viewer.queue.Post(viewer::CmdRedrawInfo);
      CancelEnd(run);
      return true;
    case viewer::CmdPageDown:
      view.topLine += textRows;  // the loop clamps a top line beyond the end
      CancelEnd(run);
      PostRedrawBoth(viewer);
      return true;
    case viewer::CmdPageUp:
      view.topLine = view.topLine <= textRows ? 0 : view.topLine - textRows;
      CancelEnd(run);
      PostRedrawBoth(viewer);
      return true;
    case viewer::CmdHome:
      view.topLine = 0;
      view.column = 0;
      CancelEnd(run);
      PostRedrawBoth(viewer);
      return true;
    case viewer::CmdEnd:
      End(run);
      return true;
    case viewer::CmdEndWhenScanned:
      if (view.current->IsComplete())
        viewer.queue.Post(viewer::CmdEnd);
      else
        run.endWaitMark = true;
      return true;
    case viewer::CmdColumnRight:
      ColumnRight(run);
      return true;
    case viewer::CmdColumnLeft:
      if (view.wrap) return true;
      if (view.column > 0) --view.column;
      CancelEnd(run);
      PostRedrawBoth(viewer);
      return true;
    case viewer::CmdPageRight:
      PageRight(run);
      return true;
    case viewer::CmdPageLeft:
      view.column = view.column <= cols ? 0 : view.column - cols;
      CancelEnd(run);
      PostRedrawBoth(viewer);
      return true;
    case viewer::CmdSetTopLine:
      view.topLine = command.Value64();  // beyond the end: the loop clamps it
      PostRedrawBoth(viewer);
      return true;
    case viewer::CmdSetColumn:
      view.column = command.p1;
      PostRedrawBoth(viewer);
      return true;
    default:
      return false;
  }
}

}  // namespace orvane::viewer::commands
