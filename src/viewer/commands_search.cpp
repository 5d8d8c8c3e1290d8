// The search commands: start, cancel, reset, and the search options (case, type, direction,
// animation). The search itself runs in the loop's search step; while it runs, the options stay
// as they are, so a running search never changes under its own feet.
#include <cstdint>

#include "engine/file_lines_db.h"
#include "search/search_driver.h"
#include "viewer/commands.h"
#include "viewer/commands_internal.h"
#include "viewer/search_host.h"

namespace orvane::viewer::commands {

namespace {

std::uint64_t TextLineCount(const viewer::FileView& view) {
  return view.textSource ? view.textSource->GetLineCount() : 0;
}

void FindNext(CommandRun& run) {
  viewer::Viewer& viewer = run.viewer;
  search::SearchState& state = run.view->search;
  if (state.searchString.empty()) return;
  if (state.nextSearchLine == TextLineCount(*run.view)) {
    viewer.queue.PostStatus(kSearchedPastEnd);
  } else {
    state.searching = true;  // the loop's search step runs it from the next pass on
    ClearStatus(viewer);
  }
}

void SetSearchType(CommandRun& run, std::uint32_t type) {
  viewer::Viewer& viewer = run.viewer;
  search::SearchState& state = run.view->search;
  if (!state.searching && type <= search::kSearchRegex) {
    state.searchType = static_cast<std::int32_t>(type);
    // Rebuild the matcher for the new type; before any search string there is none to build.
    if (!state.searchString.empty()) SetViewerSearchString(viewer, state.searchString);
  }
  viewer.queue.Post(viewer::CmdRedrawInfo);
  ClearStatus(viewer);
}

// Turning round after a hit moves the next line two lines the new way, so the search goes on
// beside the hit instead of finding it again.
void SetDirection(CommandRun& run, std::uint32_t down) {
  viewer::Viewer& viewer = run.viewer;
  search::SearchState& state = run.view->search;
  if (!state.searching) {
    const std::int32_t direction = down != 0 ? 1 : -1;
    if (direction != state.direction) {
      const std::uint64_t next = state.nextSearchLine;
      if (direction > 0) {
        const std::uint64_t count = TextLineCount(*run.view);
        state.nextSearchLine = next >= count || count - next < 2 ? count : next + 2;
      } else {
        state.nextSearchLine = next < 2 ? 0 : next - 2;
      }
      state.direction = direction;
      viewer.queue.Post(viewer::CmdRedrawInfo);
    }
  }
  ClearStatus(viewer);
}

}  // namespace

bool ExecuteSearch(CommandRun& run, const viewer::ViewerCommand& command) {
  viewer::Viewer& viewer = run.viewer;
  search::SearchState& state = run.view->search;
  switch (command.code) {
    case viewer::CmdFindNext:
      FindNext(run);
      return true;
    case viewer::CmdCancelSearch:
      viewer.queue.Post(viewer::CmdRedrawInfo);
      state.searching = false;
      ClearStatus(viewer);
      return true;
    case viewer::CmdSetCaseSensitive:
      // Takes effect when the search string or type is set next.
      if (!state.searching) state.caseSensitive = command.p1 != 0;
      viewer.queue.Post(viewer::CmdRedrawInfo);
      ClearStatus(viewer);
      return true;
    case viewer::CmdToggleCase:
      viewer.queue.Post(viewer::CmdSetCaseSensitive, state.caseSensitive ? 0 : 1);
      return true;
    case viewer::CmdResetSearch:
      if (!state.searching) {
        state.nextSearchLine = 0;
        search::ClearHit(state);
      }
      viewer.queue.Post(viewer::CmdRedrawInfo);
      viewer.queue.Post(viewer::CmdRedrawText);
      ClearStatus(viewer);
      return true;
    case viewer::CmdCycleSearchType:
      if (!state.searching)
        viewer.queue.Post(viewer::CmdSetSearchType, static_cast<std::uint32_t>((state.searchType + 1) % 3));
      return true;
    case viewer::CmdSetSearchType:
      SetSearchType(run, command.p1);
      return true;
    case viewer::CmdToggleDirection:
      viewer.queue.PostFront(viewer::ViewerCommand(viewer::CmdSetDirection, state.direction == -1 ? 1 : 0));
      ClearStatus(viewer);
      return true;
    case viewer::CmdSetDirection:
      SetDirection(run, command.p1);
      return true;
    case viewer::CmdToggleAnimatedSearch:
      viewer.queue.Post(viewer::CmdSetAnimatedSearch, viewer.settings.GetInt("AnimatedSearch") != 0 ? 0 : 1);
      viewer.queue.Post(viewer::CmdRedrawInfo);
      viewer.queue.Post(viewer::CmdSaveSettings);
      ClearStatus(viewer);
      return true;
    case viewer::CmdSetAnimatedSearch:
      viewer.settings.SetInt("AnimatedSearch", command.p1 != 0 ? 1 : 0);
      viewer.queue.Post(viewer::CmdRedrawInfo);
      viewer.queue.Post(viewer::CmdSaveSettings);
      ClearStatus(viewer);
      return true;
    default:
      return false;
  }
}

}  // namespace orvane::viewer::commands
