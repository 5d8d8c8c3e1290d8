#include "viewer/search_host.h"

#include "viewer/viewer.h"
#include "console/console.h"
#include "viewer/viewer_command.h"
#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "viewer/engine_config.h"

namespace orvane::viewer {

search::SearchStepSettings ViewerSearchHost::ReadSearchSettings() {
  search::SearchStepSettings s;
  const settings::SettingsHeap& heap = viewer_.settings;
  s.linesPerJob = static_cast<std::uint32_t>(heap.GetInt("SearchLinesPerJob"));
  s.prefetching = heap.GetInt("Prefetching") == 1;
  s.seekGranularityLog2 = static_cast<std::uint32_t>(heap.GetInt("SeekGranularityLog2"));
  s.animated = heap.GetInt("AnimatedSearch") == 1;
  s.sliceMs = viewer_.remoteDesktop ? 100 : 10;
  return s;
}

void ViewerSearchHost::PostRedrawInfo() { viewer_.queue.Post(viewer::CmdRedrawInfo); }

void ViewerSearchHost::PostRedrawText() { viewer_.queue.Post(viewer::CmdRedrawText); }

void ViewerSearchHost::PostStatus(const std::string& text) { viewer_.queue.PostStatus(text); }

void ViewerSearchHost::BringIntoView(std::uint64_t textLine) {
  viewer::FileView* view = viewer_.view.get();
  if (!view) return;
  std::uint64_t line = textLine;
  if (view->hex) {
    // The hex line holding the text line's first byte; the line as it is when that is unknown.
    std::uint64_t hexLine = 0;
    if (TextLineToHexLine(viewer_, textLine, &hexLine)) line = hexLine;
  }
  const std::optional<std::uint64_t> top = search::TopLineToShow(line, view->topLine, viewer_.Rows());
  if (!top) return;
  viewer_.queue.Post(viewer::ViewerCommand::With64(viewer::CmdSetTopLine, *top));
  viewer_.queue.Post(viewer::CmdRedrawText);
}

bool ViewerSearchHost::KeysWaiting() { return viewer_.console && viewer_.console->KeyAvailable(); }

void SetViewerSearchString(viewer::Viewer& viewer, const std::string& text) {
  if (!viewer.view) return;
  ViewerSearchHost host(viewer);
  // What the terminal sends is UTF-8 when its locale is; the window's keys are one byte each.
  viewer.view->search.utf8Input = viewer.utf8Locale;
  search::SetSearchString(viewer.view->search, text, host);
}

void ViewerSearchStep(viewer::Viewer& viewer) {
  viewer::FileView* view = viewer.view.get();
  if (!view) return;
  if (!view->textSource || !view->file) {  // no engine (being rebuilt): nothing to search
    view->search.searching = false;
    return;
  }
  ViewerSearchHost host(viewer);
  search::SearchStep(view->search, *view->textSource, *view->file, host);
}

}  // namespace orvane::viewer
