// The key step: turns the bytes waiting in the console's input queue into commands, or runs a
// prompt at once. Viewer thread only.
//
// Letters act in lower case, except "N" (find the next hit upwards). Special keys arrive as
// ESC [ letter, the Esc key as ESC ESC. Apart from the search keys and prompts, which set the
// search state directly, every key only posts commands; the handler runs them in the next pass.
#include "viewer/key_step.h"

#include <cstdint>

#include "viewer/viewer.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "engine/file_lines_db.h"
#include "platform/clock.h"
#include "viewer/engine_config.h"
#include "viewer/key_prompts.h"
#include "viewer/window_services.h"

namespace orvane::viewer {

namespace {

using viewer::CommandQueue;
namespace keys = console::keys;

// Two lone Esc presses closer than this end the file view.
constexpr std::uint32_t kDoubleEscMs = 1000;

constexpr unsigned char Ctrl(char letter) { return static_cast<unsigned char>(letter - 'A' + 1); }

unsigned char LowerCase(unsigned char b) {
  return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b - 'A' + 'a') : b;
}

void ClearStatus(viewer::Viewer& viewer) { viewer.queue.PostStatus(""); }

// The Esc key: closes help and the file information first, then cancels a running search, and
// two presses within a second quit.
void EscapeKey(viewer::Viewer& viewer) {
  CommandQueue& queue = viewer.queue;
  const bool help = viewer.helpPage.load() > 0;
  const bool info = viewer.fileInfoShown.load();
  if (help || info) {
    if (help) queue.Post(viewer::CmdToggleHelp);
    if (info) queue.Post(viewer::CmdToggleFileInfo);
  } else if (viewer.view && viewer.view->search.searching) {
    queue.Post(viewer::CmdCancelSearch);
  } else {
    const std::uint32_t now = platform::TickCount();
    // Unsigned difference: right across the tick counter's wrap.
    if (now - viewer.lastEscTick.load() < kDoubleEscMs) {
      queue.Post(viewer::CmdQuit);
    } else {
      viewer.lastEscTick = now;
      queue.Post(viewer::CmdRedrawInfo);
    }
  }
  ClearStatus(viewer);
}

// The letter of ESC [ letter.
void CursorKey(viewer::Viewer& viewer, unsigned char letter) {
  CommandQueue& queue = viewer.queue;
  std::int32_t code = 0;
  switch (letter) {
    case keys::kUp: code = viewer::CmdLineUp; break;
    case keys::kDown: code = viewer::CmdLineDown; break;
    case keys::kRight: code = viewer::CmdColumnRight; break;
    case keys::kLeft: code = viewer::CmdColumnLeft; break;
    case keys::kEnd: code = viewer::CmdEnd; break;
    case keys::kPageDown: code = viewer::CmdPageDown; break;
    case keys::kHome: code = viewer::CmdHome; break;
    case keys::kPageUp: code = viewer::CmdPageUp; break;
    case keys::FunctionKey(1): queue.Post(viewer::CmdNextHelpPage); return;
    case keys::FunctionKey(3): queue.Post(viewer::CmdFindNext); return;
    case keys::FunctionKey(10):
      if (viewer.pagerKeys && viewer.window) viewer.window->OpenMenu(-1);
      return;
    case keys::kMouseClick: {
      int x = 0, y = 0;
      if (viewer.console->TakeMouseClick(&x, &y) && y == 0 && viewer.pagerKeys && viewer.window)
        viewer.window->OpenMenu(x);
      return;
    }
    default: return;
  }
  queue.Post(code);
  ClearStatus(viewer);
}

// The byte after ESC (reading a third one for ESC [).
void EscapeSequence(viewer::Viewer& viewer) {
  const unsigned char second = viewer.console->ReadKey();
  if (second == keys::kEsc) {
    EscapeKey(viewer);
  } else if (second == keys::kCsi) {
    CursorKey(viewer, viewer.console->ReadKey());
  }
}

// "t": the next search starts at the top line (in hex mode the text line holding the top hex
// line's first byte).
void SearchFromTopLine(viewer::Viewer& viewer) {
  viewer::FileView& view = *viewer.view;
  if (view.search.searching) return;
  std::uint64_t line = view.topLine;
  if (view.hex) {
    std::uint64_t textLine = 0;
    line = HexLineToTextLine(viewer, view.topLine, &textLine) ? textLine : 0;
  }
  view.search.nextSearchLine = line;
  ClearStatus(viewer);
  viewer.queue.Post(viewer::CmdRedrawInfo);
}

// The terminal program's own keys (Viewer::pagerKeys); false for any other byte.
bool PagerKey(viewer::Viewer& viewer, unsigned char b) {
  CommandQueue& queue = viewer.queue;
  const bool searching = viewer.view->search.searching;
  switch (LowerCase(b)) {
    case '/':
    case '?':
      if (!searching) DirectedSearchPrompt(viewer, b == '/');
      return true;
    case 'q': queue.Post(viewer::CmdQuit); return true;
    case Ctrl('C'): queue.Post(searching ? viewer::CmdCancelSearch : viewer::CmdQuit); return true;
    case 'f': queue.Post(viewer::CmdToggleTailing); return true;
    default: return false;
  }
}

void HandleByte(viewer::Viewer& viewer, unsigned char b) {
  CommandQueue& queue = viewer.queue;
  viewer::FileView& view = *viewer.view;
  if (viewer.pagerKeys && PagerKey(viewer, b)) return;
  const unsigned char k = LowerCase(b);
  switch (k) {
    case Ctrl('A'): queue.Post(viewer::CmdSetAlwaysOnTop, viewer.alwaysOnTop ? 0 : 1); break;
    case Ctrl('E'): queue.Post(viewer::CmdEditFile); break;
    case Ctrl('F'):
      if (!view.search.searching) SearchPrompt(viewer, SearchCase::kKeep);
      break;
    case Ctrl('G'):
    case '#':
      JumpPrompt(viewer);
      break;
    case keys::kTab: queue.Post(viewer::CmdToggleFileInfo); break;
    case Ctrl('N'): queue.Post(viewer::CmdOpenNewWindow); break;
    case Ctrl('O'): queue.Post(viewer::CmdOpen); break;
    case Ctrl('T'): queue.Post(viewer::CmdToggleTailing); break;
    case Ctrl('W'): queue.Post(viewer::CmdQuit); break;
    case Ctrl('Y'): queue.Post(viewer::CmdToggleTransparency); break;
    case Ctrl('Z'): queue.Post(viewer::CmdReread); break;
    case keys::kEsc: EscapeSequence(viewer); break;
    case ' ': queue.Post(viewer::CmdPageDown); break;
    case '*': queue.Post(viewer::CmdToggleJunkFilter); break;
    case '+': SkipPrompt(viewer, true); break;
    case '-': SkipPrompt(viewer, false); break;
    case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
      queue.Post(viewer::CmdSelectParser, static_cast<std::uint32_t>(b - '1'));
      break;
    case '\\': SearchPrompt(viewer, SearchCase::kInsensitive); break;
    case '|': SearchPrompt(viewer, SearchCase::kSensitive); break;
    case 'a': queue.Post(viewer::CmdToggleAnimatedSearch); break;
    case 'b': queue.Post(viewer::CmdSetSearchType, 1); break;
    case 'c': queue.Post(viewer::CmdToggleCase); break;
    case 'd': queue.Post(viewer::CmdToggleDirection); break;
    case 'e':
      if (!view.search.searching) EditSearchPrompt(viewer);
      break;
    case 'g': queue.Post(viewer::CmdCycleSearchType); break;
    case 'h':
      queue.Post(viewer::CmdToggleHex);
      queue.Post(viewer::CmdRedrawText);
      queue.Post(viewer::CmdRedrawInfo);
      break;
    case 'l': queue.Post(viewer::CmdSetSearchType, 0); break;
    case 'n':
      if (view.search.searchStringSet) {
        queue.Post(viewer::CmdSetDirection, b == 'N' ? 0 : 1);
        queue.Post(viewer::CmdFindNext);
      }
      break;
    case 'q':
      if (view.textSource) view.textSource->DropAllChunks();
      queue.Post(viewer::CmdRedrawText);
      break;
    case 'r': queue.Post(viewer::CmdResetSearch); break;
    case 's': queue.Post(viewer::CmdFindNext); break;
    case 't': SearchFromTopLine(viewer); break;
    case 'w': queue.Post(viewer::CmdToggleWrap); break;
    case 'x': queue.Post(viewer::CmdSetSearchType, 2); break;
    default: break;  // every other byte is ignored
  }
}

}  // namespace

bool KeyStep(viewer::Viewer& viewer) {
  console::Console* console = viewer.console;
  if (!console || !viewer.view) return false;
  while (console->KeyAvailable()) HandleByte(viewer, console->ReadKey());
  return console->KeyAvailable();
}

}  // namespace orvane::viewer
