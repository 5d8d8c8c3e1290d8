/*
 * Dispatches the console window's messages for the viewer. Most become commands posted to the
 * viewer's queue; sizing, the timer tick, dropped files and the opening of the menu are handled
 * here on the window thread. A handler returns true, with *result set, when the window procedure
 * should stop there, and false to let it carry on. A scroll-thumb drag jumps the queue with
 * PostFront and cancels any End still waiting for the scan. A resize replaces the queued one even
 * while the queue is suspended, so the viewer thread gets the latest size.
 */
#include "viewer/win32/message_hook.h"

#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "viewer/file_view.h"
#include "viewer/viewer.h"
#include "console/gdi/gdi_console.h"
#include "viewer/input_bindings.h"
#include "viewer/win32/menu_update.h"
#include "viewer/win32/win32_window.h"
#include "viewer/win32/window_geometry.h"
#include "viewer/win32/window_state.h"

namespace orvane::viewer::win32 {

namespace {

// Lines per notch when the system has no answer; a system setting of "one page per notch" is
// handed on as more than a notch's worth of lines.
constexpr int kDefaultWheelLines = 3;
constexpr int kPageWheelLines = 121;

// Null when the console is not a GDICons; the helpers below then skip their work.
console::GDICons* Console(viewer::Viewer& viewer) { return dynamic_cast<console::GDICons*>(viewer.console); }

console::GdiOutputDriver* Driver(viewer::Viewer& viewer) {
  console::GDICons* console = Console(viewer);
  return console ? console->GetGdiDriver() : nullptr;
}

Win32Window* Chrome(viewer::Viewer& viewer) { return dynamic_cast<Win32Window*>(viewer.window); }

void StopTimer(HWND window) { KillTimer(window, kTickTimerId); }

void StartTimer(HWND window) { SetTimer(window, kTickTimerId, kTickPeriodMs, nullptr); }

void OnCommand(viewer::Viewer& viewer, HWND window, int id) {
  switch (id) {
    case kMenuPreferences:
      // The preferences dialog runs with the tick stopped.
      StopTimer(window);
      StartTimer(window);
      return;
    case kMenuAbout:
      if (Win32Window* chrome = Chrome(viewer)) chrome->ShowAbout();
      return;
    case kMenuCloseExit:
      // The tick stops before the close command is handed on, as it does in Quit.
      StopTimer(window);
      MenuCommand(viewer, id);
      return;
    default:
      MenuCommand(viewer, id);
      return;
  }
}

void Quit(viewer::Viewer& viewer, HWND window) {
  StopTimer(window);
  // The window stays up until the viewer thread has acted on CmdQuit and ended the file view.
  viewer.queue.Post(viewer::CmdQuit);
}

void OnWheel(viewer::Viewer& viewer, WPARAM wParam) {
  UINT lines = 0;
  int perNotch = kDefaultWheelLines;
  if (SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0) && lines != 0)
    perNotch = lines > static_cast<UINT>(kPageWheelLines) ? kPageWheelLines : static_cast<int>(lines);
  // The high word is the signed wheel delta: positive away from the user, in steps of 120 per
  // notch.
  const int delta = static_cast<short>(HIWORD(wParam));
  const WORD keys = LOWORD(wParam);
  WheelCommands(viewer, delta, perNotch, (keys & (MK_SHIFT | MK_RBUTTON)) != 0);
}

void OnTimer(viewer::Viewer& viewer) {
  // The cursor is drawn on each tick, before the viewer's own tick work.
  if (auto* driver = Driver(viewer)) driver->DrawCursor();
  viewer::TimerTick(viewer);
}

void OnDropFiles(viewer::Viewer& viewer, HDROP drop) {
  // With no buffer, DragQueryFileA returns the length without its terminator, so the buffer gets
  // one more byte. Only the first dropped file is opened, and DragFinish releases the drop either
  // way.
  const UINT length = DragQueryFileA(drop, 0, nullptr, 0);
  if (length > 0) {
    std::vector<char> name(length + 1, '\0');
    DragQueryFileA(drop, 0, name.data(), length + 1);
    viewer.queue.Post(viewer::ViewerCommand(viewer::CmdOpenHere, 0, 0, 0, 0,
                                         std::make_unique<viewer::TextPayload>(std::string(name.data()))));
  }
  DragFinish(drop);
}

std::int32_t TrackPosition(HWND window, int bar) {
  SCROLLINFO si = {};
  si.cbSize = sizeof(si);
  si.fMask = SIF_TRACKPOS;
  // SIF_TRACKPOS is needed because nPos does not move until the drag ends; a failed query yields
  // 0.
  if (!GetScrollInfo(window, bar, &si)) return 0;
  return si.nTrackPos;
}

void OnVerticalScroll(viewer::Viewer& viewer, HWND window, int code) {
  viewer::CommandQueue& queue = viewer.queue;
  switch (code) {
    case SB_LINEUP: queue.Post(viewer::CmdLineUp); break;
    case SB_LINEDOWN: queue.Post(viewer::CmdLineDown); break;
    case SB_PAGEUP: queue.Post(viewer::CmdPageUp); break;
    case SB_PAGEDOWN: queue.Post(viewer::CmdPageDown); break;
    case SB_BOTTOM: queue.Post(viewer::CmdEnd); break;
    case SB_THUMBTRACK: {
      const Win32Window* chrome = Chrome(viewer);
      const std::uint64_t line = ThumbTarget(TrackPosition(window, SB_VERT), chrome ? chrome->VerticalShift() : 0);
      // PostFront puts the jump ahead of queued moves so the view follows the thumb, and clearing
      // pendingEnd drops a waiting End that would otherwise pull the view back after the drag.
      queue.PostFront(viewer::ViewerCommand::With64(viewer::CmdSetTopLine, line));
      viewer.pendingEnd = false;
      break;
    }
    default: break;
  }
}

void OnHorizontalScroll(viewer::Viewer& viewer, HWND window, int code) {
  viewer::CommandQueue& queue = viewer.queue;
  switch (code) {
    case SB_LINELEFT: queue.Post(viewer::CmdColumnLeft); break;
    case SB_LINERIGHT: queue.Post(viewer::CmdColumnRight); break;
    case SB_PAGELEFT: queue.Post(viewer::CmdPageLeft); break;
    case SB_PAGERIGHT: queue.Post(viewer::CmdPageRight); break;
    case SB_THUMBTRACK: {
      const Win32Window* chrome = Chrome(viewer);
      const std::uint64_t column =
          ThumbTarget(TrackPosition(window, SB_HORZ), chrome ? chrome->HorizontalShift() : 0);
      // The column goes by plain Post and only in its low 32 bits.
      queue.Post(viewer::CmdSetColumn, static_cast<std::uint32_t>(column));
      viewer.pendingEnd = false;
      break;
    }
    default: break;
  }
}

// Window minus client size of the window as it is now.
bool FrameSize(HWND window, int* width, int* height) {
  RECT outer = {}, client = {};
  // For example, an 816×639 window around an 800×600 client area gives a frame of 16 by 39.
  if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return false;
  *width = (outer.right - outer.left) - (client.right - client.left);
  *height = (outer.bottom - outer.top) - (client.bottom - client.top);
  return true;
}

void OnSizing(viewer::Viewer& viewer, HWND window, int edge, RECT* rect) {
  // Topmost is set again on each sizing message.
  SetTopmost(window, viewer.alwaysOnTop);
  console::GdiOutputDriver* driver = Driver(viewer);
  CellFrame frame;
  // Without a driver or a frame size, the rectangle stays as the user dragged it.
  if (!driver || !rect || !FrameSize(window, &frame.frameWidth, &frame.frameHeight)) return;
  frame.cellWidth = driver->CellWidth();
  frame.cellHeight = driver->CellHeight();
  // The dragged rectangle is replaced by SnapSizingRect's result for that edge, cell size and
  // frame.
  const PixelRect snapped = SnapSizingRect(edge, PixelRect{rect->left, rect->top, rect->right, rect->bottom}, frame);
  *rect = RECT{snapped.left, snapped.top, snapped.right, snapped.bottom};
}

void OnSize(viewer::Viewer& viewer, HWND window, WPARAM kind) {
  SetTopmost(window, viewer.alwaysOnTop);
  // A minimized or other kind of size change leaves the grid alone.
  if (kind != SIZE_RESTORED && kind != SIZE_MAXIMIZED) return;
  console::GdiOutputDriver* driver = Driver(viewer);
  RECT client = {};
  if (!driver || !GetClientRect(window, &client)) return;
  const bool maximized = kind == SIZE_MAXIMIZED;
  // The grid size and the partial-column and partial-row flags come from the client pixels and the
  // driver's cell size.
  const GridFit fit = FitGridToClient(client.right - client.left, client.bottom - client.top, driver->CellWidth(),
                                      driver->CellHeight(), maximized);
  auto record = std::make_unique<viewer::ResizeRecord>();
  record->columns = fit.columns;
  record->rows = fit.rows;
  record->extraColumn = fit.extraColumn;
  record->extraRow = fit.extraRow;
  record->maximized = maximized;
  // Also while a prompt holds the queue: a resize must not be lost.
  viewer.queue.ReplaceAtFrontEvenIfSuspended(viewer::ViewerCommand(viewer::CmdResize, 0, 0, 0, 0, std::move(record)));
}

}  // namespace

bool ViewerMessageHook(void* hookData, LRESULT* result, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* viewer = static_cast<viewer::Viewer*>(hookData);
  // Null hook data, as between file views, leaves every message unhandled.
  if (!viewer) return false;
  *result = 0;
  switch (message) {
    case WM_COMMAND:
      OnCommand(*viewer, window, LOWORD(wParam));
      return true;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam, hence the mask; system commands other than
      // close go on to the default handling.
      if ((wParam & 0xFFF0) != SC_CLOSE) return false;
      Quit(*viewer, window);
      return true;
    case WM_CLOSE:
      // Whoever asks the window to close (another program included) asks the file view to end;
      // the window goes away only after its viewer thread has.
      Quit(*viewer, window);
      return true;
    case WM_MOUSEWHEEL:
      OnWheel(*viewer, wParam);
      return true;
    case WM_TIMER:
      if (wParam == kTickTimerId) OnTimer(*viewer);
      // Not consumed, so the window procedure still handles the timer message itself.
      return false;
    case kFileViewEndedMessage:
      StopTimer(window);
      return false;
    case kRedrawMessage:
      viewer->queue.Post(viewer::CmdRedrawText);
      // One redraw request becomes two commands: text, then the info bar.
      viewer->queue.Post(viewer::CmdRedrawInfo);
      return false;
    case WM_ENTERMENULOOP: {
      console::GdiOutputDriver* driver = Driver(*viewer);
      // The state is read as the menu loop begins, so the marks match the moment the menu opens.
      UpdateMenu(GetMenu(window), *viewer, driver && driver->IsSelecting(), IsClipboardFormatAvailable(CF_TEXT));
      return true;
    }
    case WM_DROPFILES:
      OnDropFiles(*viewer, reinterpret_cast<HDROP>(wParam));
      return true;
    case WM_VSCROLL:
      OnVerticalScroll(*viewer, window, LOWORD(wParam));
      return true;
    case WM_HSCROLL:
      OnHorizontalScroll(*viewer, window, LOWORD(wParam));
      return true;
    case WM_SIZING:
      OnSizing(*viewer, window, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
      *result = TRUE;
      return true;
    case WM_SIZE:
      // These are the five known kinds; any other value is passed on. OnSize acts only on restored
      // and maximized.
      if (wParam != SIZE_RESTORED && wParam != SIZE_MINIMIZED && wParam != SIZE_MAXSHOW &&
          wParam != SIZE_MAXIMIZED && wParam != SIZE_MAXHIDE)
        return false;
      OnSize(*viewer, window, wParam);
      *result = 1;
      return true;
    default:
      return false;
  }
}

}  // namespace orvane::viewer::win32
