// What the window's menu items and wheel turns ask of the file view. Runs on the front end's
// thread: it posts commands, pushes key bytes into the console's input queue, or asks the window
// for copy and paste; it changes no viewing state itself (a setting it toggles is handed to the
// viewer thread, which alone changes the current settings).
#include "viewer/input_bindings.h"

#include <cstdint>
#include <cstdlib>

#include "viewer/viewer.h"
#include "console/console.h"
#include "viewer/settings_apply.h"
#include "viewer/window_services.h"

namespace orvane::viewer {

namespace {

// The wheel delta of one notch.
constexpr int kWheelDelta = 120;
// Lines per notch when the system's setting is missing or 0.
constexpr int kDefaultWheelLines = 3;

void PostTimes(viewer::Viewer& viewer, std::int32_t code, int times) {
  for (int i = 0; i < times; ++i) viewer.queue.Post(code);
}

// Hands a key byte to the key step, as if typed. While a prompt is open (it suspends the queue)
// the byte would land in the prompt's answer instead, so it is not pushed then.
void PushKeyForKeyStep(viewer::Viewer& viewer, unsigned char byte) {
  if (!viewer.console || viewer.queue.IsSuspended()) return;
  viewer.console->PushKey(byte);
}

}  // namespace

bool MenuCommand(viewer::Viewer& viewer, int id) {
  viewer::CommandQueue& queue = viewer.queue;
  switch (id) {
    case kMenuOpen: queue.Post(viewer::CmdOpen); return true;
    case kMenuOpenNewWindow: queue.Post(viewer::CmdOpenNewWindow); return true;
    case kMenuEdit: queue.Post(viewer::CmdEditFile); return true;
    case kMenuReread: queue.Post(viewer::CmdReread); return true;
    case kMenuCloseExit: queue.Post(viewer::CmdQuit); return true;  // the front end stops its timer
    case kMenuCopy:
      if (viewer.window) viewer.window->SendCopy();
      return true;
    case kMenuPaste:
      if (viewer.window) viewer.window->SendPaste();
      return true;
    case kMenuFind: PushKeyForKeyStep(viewer, 6); return true;  // Ctrl+F opens the search prompt
    case kMenuCancelSearch: queue.Post(viewer::CmdCancelSearch); return true;
    case kMenuFindNext: queue.Post(viewer::CmdFindNext); return true;
    case kMenuResetSearch: queue.Post(viewer::CmdResetSearch); return true;
    // The key step does what key t does on the viewer thread, which owns the view.
    case kMenuSearchFromCurrent: PushKeyForKeyStep(viewer, 't'); return true;
    case kMenuMatchCase: queue.Post(viewer::CmdToggleCase); return true;
    case kMenuLiteral: queue.Post(viewer::CmdSetSearchType, 0); return true;
    case kMenuBoolean: queue.Post(viewer::CmdSetSearchType, 1); return true;
    case kMenuRegex: queue.Post(viewer::CmdSetSearchType, 2); return true;
    case kMenuSearchDown: queue.Post(viewer::CmdSetDirection, 1); return true;
    case kMenuSearchUp: queue.Post(viewer::CmdSetDirection, 0); return true;
    case kMenuAnimated: queue.Post(viewer::CmdToggleAnimatedSearch); return true;
    case kMenuJunkFilter: queue.Post(viewer::CmdToggleJunkFilter); return true;
    case kMenuWrap: queue.Post(viewer::CmdToggleWrap); return true;
    case kMenuFileInfo:
      if (viewer.helpPage.load() > 0) queue.Post(viewer::CmdToggleHelp);
      queue.Post(viewer::CmdToggleFileInfo);
      queue.Post(viewer::CmdRedrawInfo);
      queue.Post(viewer::CmdRedrawText);
      return true;
    case kMenuTailing: queue.Post(viewer::CmdToggleTailing); return true;
    case kMenuHexEnabled: queue.Post(viewer::CmdToggleHex); return true;
    case kMenuHexBytes:
    case kMenuHexWords:
    case kMenuHexDWords:
    case kMenuHexQWords:
      queue.Post(viewer::CmdSetHexWordSize, static_cast<std::uint32_t>(id - kMenuHexBytes));
      return true;
    case kMenuAlwaysOnTop: queue.Post(viewer::CmdSetAlwaysOnTop, viewer.alwaysOnTop ? 0 : 1); return true;
    case kMenuTransparency: queue.Post(viewer::CmdToggleTransparency); return true;
    case kMenuAutoDetect: {
      // Takes effect when the next file is opened.
      settings::SettingsHeap toggled;
      toggled.SetInt("DetectParsers", viewer.settings.GetInt("DetectParsers") != 0 ? 0 : 1);
      PostSettings(viewer, toggled, SettingsHandOver::kShow);
      return true;
    }
    case kMenuHelp:
      if (viewer.fileInfoShown) queue.Post(viewer::CmdToggleFileInfo);
      queue.Post(viewer::CmdToggleHelp);
      queue.Post(viewer::CmdRedrawInfo);
      queue.Post(viewer::CmdRedrawText);
      return true;
    case kMenuPreferences:
    case kMenuAbout:
      return false;  // dialogs of the front end
    default:
      if (id >= kMenuParserFirst && id < kMenuParserFirst + kMenuParserItems) {
        queue.Post(viewer::CmdSelectParser, static_cast<std::uint32_t>(id - kMenuParserFirst));
        return true;
      }
      return false;
  }
}

void WheelCommands(viewer::Viewer& viewer, int delta, int linesPerNotch, bool pages) {
  const int lines = linesPerNotch <= 0 ? kDefaultWheelLines : linesPerNotch;
  if (lines > kWheelDelta) {
    // Scrolling by more than a notch's worth of lines (or by pages): one page per notch, and a
    // page for a partial notch.
    int notches = std::abs(delta) / kWheelDelta;
    if (notches == 0 && delta != 0) notches = 1;
    PostTimes(viewer, delta > 0 ? viewer::CmdPageUp : viewer::CmdPageDown, notches);
    return;
  }
  const int steps = delta / (kWheelDelta / lines);
  if (pages) {
    const int pageSteps = steps / lines;
    PostTimes(viewer, pageSteps > 0 ? viewer::CmdPageUp : viewer::CmdPageDown, std::abs(pageSteps));
  } else {
    PostTimes(viewer, steps > 0 ? viewer::CmdLineUp : viewer::CmdLineDown, std::abs(steps));
  }
}

}  // namespace orvane::viewer
