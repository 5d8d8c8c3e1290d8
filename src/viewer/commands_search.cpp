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

std::uint64_t TextLineCount(const app::FileView& view) {
  return view.textSource ? view.textSource->GetLineCount() : 0;
}

void FindNext(CommandRun& run) {
  app::Viewer& viewer = run.viewer;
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
  app::Viewer& viewer = run.viewer;
  search::SearchState& state = run.view->search;
  if (!state.searching && type <= search::kSearchRegex) {
    state.searchType = static_cast<std::int32_t>(type);
    // Rebuild the matcher for the new type; before any search string there is none to build.
    if (!state.searchString.empty()) SetViewerSearchString(viewer, state.searchString);
  }
  viewer.queue.Post(app::CmdRedrawInfo);
  ClearStatus(viewer);
}

// Turning round after a hit moves the next line two lines the new way, so the search goes on
// beside the hit instead of finding it again.
void SetDirection(CommandRun& run, std::uint32_t down) {
  app::Viewer& viewer = run.viewer;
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
      viewer.queue.Post(app::CmdRedrawInfo);
    }
  }
  ClearStatus(viewer);
}

}  // namespace

bool ExecuteSearch(CommandRun& run, const app::ViewerCommand& command) {
  app::Viewer& viewer = run.viewer;
  search::SearchState& state = run.view->search;
  switch (command.code) {
    case app::CmdFindNext:
      FindNext(run);
      return true;
    case app::CmdCancelSearch:
      viewer.queue.Post(app::CmdRedrawInfo);
      state.searching = false;
      ClearStatus(viewer);
      return true;
    case app::CmdSetCaseSensitive:
      // Takes effect when the search string or type is set next.
      if (!state.searching) state.caseSensitive = command.p1 != 0;
      viewer.queue.Post(app::CmdRedrawInfo);
      ClearStatus(viewer);
      return true;
    case app::CmdToggleCase:
      viewer.queue.Post(app::CmdSetCaseSensitive, state.caseSensitive ? 0 : 1);
      return true;
    case app::CmdResetSearch:
      if (!state.searching) {
        state.nextSearchLine = 0;
        search::ClearHit(state);
      }
      viewer.queue.Post(app::CmdRedrawInfo);
      viewer.queue.Post(app::CmdRedrawText);
      ClearStatus(viewer);
      return true;
    case app::CmdCycleSearchType:
      if (!state.searching)
        viewer.queue.Post(app::CmdSetSearchType, static_cast<std::uint32_t>((state.searchType + 1) % 3));
      return true;
    case app::CmdSetSearchType:
      SetSearchType(run, command.p1);
      return true;
    case app::CmdToggleDirection:
      viewer.queue.PostFront(app::ViewerCommand(app::CmdSetDirection, state.direction == -1 ? 1 : 0));
      ClearStatus(viewer);
      return true;
    case app::CmdSetDirection:
      SetDirection(run, command.p1);
      return true;
    case app::CmdToggleAnimatedSearch:
      viewer.queue.Post(app::CmdSetAnimatedSearch, viewer.settings.GetInt("AnimatedSearch") != 0 ? 0 : 1);
      viewer.queue.Post(app::CmdRedrawInfo);
      viewer.queue.Post(app::CmdSaveSettings);
      ClearStatus(viewer);
      return true;
    case app::CmdSetAnimatedSearch:
      viewer.settings.SetInt("AnimatedSearch", command.p1 != 0 ? 1 : 0);
      viewer.queue.Post(app::CmdRedrawInfo);
      viewer.queue.Post(app::CmdSaveSettings);
      ClearStatus(viewer);
      return true;
    default:
      return false;
  }
}

}  // namespace orvane::viewer::commands
