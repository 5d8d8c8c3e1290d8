// Changing how the file is shown: wrapping, hex mode and its word size, the junk filter, the
// help and file-information pages, the parser and the tab size. Changes that alter the display
// lines rebuild the line sources; the settings they live in are stored and saved.
#include <cstdint>

#include "engine/file_lines_db.h"
#include "viewer/commands_internal.h"
#include "viewer/pages.h"
#include "viewer/engine_config.h"
#include "viewer/window_chrome.h"

namespace orvane::viewer::commands {

namespace {

constexpr std::uint32_t kLargestHexWordSizeLog2 = 3;  // 8-byte words

void SetWrap(CommandRun& run, bool on) {
  viewer::Viewer& viewer = run.viewer;
  run.view->wrap = on;
  viewer.settings.SetInt("WrapText", on ? 1 : 0);
  viewer.queue.Post(viewer::CmdSaveSettings);
  run.view->column = 0;
  ClearStatus(viewer);
  Rebuild(viewer, false, false);
}

// Switches between text and hex mode with the same bytes at the top: a text line becomes the
// hex line holding its first byte, a hex line the text line holding its first byte.
void ToggleHex(CommandRun& run) {
  viewer::Viewer& viewer = run.viewer;
  viewer::FileView& view = *run.view;
  const std::uint64_t remembered = view.topLine;
  const bool toHex = !view.hex;
  std::uint64_t top = 0;
  // A hex line is translated with the hex source it was counted in, before the rebuild may
  // replace it; a text line with the hex source the rebuild leaves.
  if (!toHex && !HexLineToTextLine(viewer, remembered, &top)) top = 0;
  view.hex = toHex;
  Rebuild(viewer, false, false);
  if (toHex && !TextLineToHexLine(viewer, remembered, &top)) top = 0;
  // At the front, in place of the rebuild's own top-line request, so that keys typed right
  // after the toggle (End, Page Down) act on the translated position rather than being undone.
  viewer.queue.ReplaceAtFront(viewer::ViewerCommand::With64(viewer::CmdSetTopLine, top));
  view.column = 0;
  PostRedrawBoth(viewer);
  viewer.queue.Post(viewer::CmdRedrawText);
}

void SelectParser(CommandRun& run, std::uint32_t index) {
  viewer::Viewer& viewer = run.viewer;
  viewer::FileView& view = *run.view;
  if (index != view.parserIndex) {
    if (index >= ParserCount()) return;  // no such parser: nothing happens, not even a redraw
    view.parserIndex = index;
    Rebuild(viewer, true, false);
    viewer.queue.Post(viewer::CmdReread);
  }
  SetTitle(viewer);
  PostRedrawBoth(viewer);
}

void SetTabSize(CommandRun& run, std::uint32_t size) {
  viewer::Viewer& viewer = run.viewer;
  viewer::FileView& view = *run.view;
  if (size == 0) return;  // a tab must advance at least one column
  if (view.textSource && size == view.textSource->GetTabSize()) return;
  viewer.settings.SetInt("TabSize", size);
  viewer.queue.Post(viewer::CmdSaveSettings);
  ClearStatus(viewer);
  Rebuild(viewer, true, false);
}

}  // namespace

bool ExecuteViewMode(CommandRun& run, const viewer::ViewerCommand& command) {
  viewer::Viewer& viewer = run.viewer;
  viewer::FileView& view = *run.view;
  switch (command.code) {
    case viewer::CmdToggleWrap:
      viewer.queue.Post(viewer::CmdSetWrap, view.wrap ? 0 : 1);
      return true;
    case viewer::CmdSetWrap:
      SetWrap(run, command.p1 != 0);
      return true;
    case viewer::CmdToggleHex:
      ToggleHex(run);
      return true;
    case viewer::CmdSetHexWordSize:
      if (command.p1 > kLargestHexWordSizeLog2) return true;
      viewer.settings.SetInt("HexWordSizeLog2", command.p1);
      viewer.queue.Post(viewer::CmdSaveSettings);
      Rebuild(viewer, false, false);  // in hex mode it keeps the top byte in place
      viewer.queue.Post(viewer::CmdRedrawText);
      return true;
    case viewer::CmdToggleJunkFilter:
      viewer.junkFilter = !viewer.junkFilter;
      PostRedrawBoth(viewer);
      return true;
    case viewer::CmdToggleFileInfo:
      viewer.fileInfoShown = !viewer.fileInfoShown;
      PostRedrawBoth(viewer);  // a closing page leaves both bars to be drawn again
      return true;
    case viewer::CmdToggleHelp:
      viewer.helpPage = viewer.helpPage == 0 ? 1 : 0;
      PostRedrawBoth(viewer);  // a closing page leaves both bars to be drawn again
      return true;
    case viewer::CmdNextHelpPage:
      viewer.helpPage = (viewer.helpPage + 1) % (HelpPageCount(viewer) + 1);  // the pages, then the text again
      PostRedrawBoth(viewer);  // a closing page leaves both bars to be drawn again
      return true;
    case viewer::CmdSelectParser:
      SelectParser(run, command.p1);
      return true;
    case viewer::CmdSetTabSize:
      SetTabSize(run, command.p1);
      return true;
    default:
      return false;
  }
}

}  // namespace orvane::viewer::commands
