#include "app/win32/run_window.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <exception>
#include <memory>

#include "viewer/file_view.h"
#include "viewer/viewer.h"
#include "app/win32/command_line.h"
#include "app/win32/screen_dump.h"
#include "app/win32/stdin_capture.h"
#include "console/gdi/gdi_console.h"
#include "desktop/win32/desktop_window.h"
#include "platform/fatal_error.h"
#include "platform/message_box.h"
#include "prefs/win32/preferences_dialog.h"
#include "resources/resource.h"
#include "viewer/win32/menu_update.h"
#include "viewer/win32/message_hook.h"
#include "viewer/win32/shell_launch.h"
#include "viewer/win32/win32_window.h"

namespace orvane::app::win32 {

// The viewer's core: its commands, the file view and the Viewer this program hosts.
using namespace orvane::viewer;

namespace {

// The frame styles the viewer's window adds to the console window (caption, system menu,
// sizing frame, minimize and maximize boxes, both scroll bars).
constexpr LONG_PTR kViewerWindowStyles = 0x00FF0000;
constexpr UINT_PTR kDumpTimerId = 2;
constexpr UINT kDumpPeriodMs = 100;

// A position setting: the decimal text of a signed 32-bit number (the system's default
// position is -2147483648).
int PositionSetting(const settings::SettingsHeap& settings, const char* name) {
  const long long value = std::strtoll(settings.GetString(name).c_str(), nullptr, 10);
  return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

DWORD WINAPI ViewerThread(LPVOID parameter) {
  auto* start = static_cast<ViewerStart*>(parameter);
  try {
    return static_cast<DWORD>(RunFileView(*start));
  } catch (const std::exception& e) {
    platform::ShowErrorMessage(e.what(), "Unhandled C++ Exception");
  } catch (...) {
    platform::ShowErrorMessage("(unknown exception type)", "Unhandled C++ Exception");
  }
  platform::ExitProcessNow(1);
}

void WaitForReady(const ViewerStart& start, bool nonZero) {
  while ((start.ready.load() != 0) != nonZero) Sleep(1);
}

// The lowest processor of the process's affinity mask, and the full mask; false when the mask
// cannot be read or is empty.
bool AffinityMasks(DWORD_PTR* lowest, DWORD_PTR* full) {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return false;
  *full = process;
  *lowest = process & (~process + 1);
  return true;
}

// Runs the window's messages until the file view has ended (or the thread's queue ends).
// capture: the standard-input capture when this file view shows it, else null; a capture that
// stopped early is named in the bottom bar once, at the tick.
void MessageLoop(HWND window, console::Console& console, ScreenDump& dump, Viewer& shown,
                 const StdinCapture* capture) {
  bool captureNoted = false;
  MSG message;
  for (;;) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (message.message == viewer::win32::kFileViewEndedMessage) break;
    if (capture && !captureNoted && message.message == WM_TIMER && message.hwnd == window &&
        message.wParam == viewer::win32::kTickTimerId && capture->StopReason() != CaptureStop::kNone) {
      captureNoted = true;
      shown.queue.PostNotice(CaptureStopNotice(capture->StopReason(), capture->BytesCaptured()));
    }
    if (message.message == WM_TIMER && message.hwnd == window && message.wParam == kDumpTimerId) {
      dump.Update(console);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// One file view in the window: the viewer thread with its two handshakes, then the message
// loop. Returns the viewer thread's exit code.
DWORD RunOneFileView(Viewer& viewer, console::GDICons& console, const std::string& fileArgument,
                     const settings::OptionMap& options, int showCommand, const std::vector<std::string>& launches,
                     ScreenDump& dump, const StdinCapture* capture) {
  HWND window = console.Window();
  ViewerStart start;
  start.fileArgument = fileArgument;
  start.options = options;
  start.console = &console;
  start.viewer = &viewer;
  start.ready = 0;
  start.showCommand = showCommand;

  HANDLE thread = CreateThread(nullptr, 0, ViewerThread, &start, CREATE_SUSPENDED, nullptr);
  if (!thread) return kFileViewOpenFailed;
  DWORD_PTR lowest = 0, full = 0;
  const bool pinned = AffinityMasks(&lowest, &full);
  if (pinned) {
    SetThreadAffinityMask(GetCurrentThread(), lowest);
    SetThreadAffinityMask(thread, lowest);
  }
  ResumeThread(thread);

  WaitForReady(start, true);
  console.SetHookData(&viewer);
  for (const std::string& parameters : launches) viewer::win32::LaunchNewWindow(window, parameters);
  SetTimer(window, viewer::win32::kTickTimerId, viewer::win32::kTickPeriodMs, nullptr);
  start.ready = 0;
  WaitForReady(start, true);
  if (pinned) {
    SetThreadAffinityMask(GetCurrentThread(), full);
    SetThreadAffinityMask(thread, full);
  }

  MessageLoop(window, console, dump, viewer,
              capture && capture->CaptureFileName() == fileArgument ? capture : nullptr);

  // The hook is unbound on this thread, so no message sees a Viewer between file views.
  KillTimer(window, viewer::win32::kTickTimerId);
  console.SetHookData(nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD code = kFileViewOk;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  return code;
}

}  // namespace

int RunWindow(const std::string& commandLine, int showCommand) {
  auto viewer = std::make_unique<Viewer>();
  viewer->settings.LoadFromRegistry();
  const settings::SettingsHeap& settings = viewer->settings;

  HINSTANCE instance = GetModuleHandleA(nullptr);
  HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAINICON));
  HICON smallIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_MAINICON), IMAGE_ICON,
                                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  HMENU menu = viewer::win32::CreateMenuBar();
  auto console = std::make_unique<console::GDICons>(
      kWindowName, settings.GetInt("Width"), settings.GetInt("Height"), PositionSetting(settings, "X"),
      PositionSetting(settings, "Y"), settings.GetString("FontName").c_str(), settings.GetInt("FontSize"), instance,
      icon, smallIcon, menu, false);
  HWND window = console->Window();
  if (!window) {
    platform::ShowErrorMessage(console::kCreateWindowFailedText, kWindowName);
    return 0;
  }

  SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) | kViewerWindowStyles);
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  console->SetMessageHook(prefs::win32::PreferencesMessageHook);
  console->SetBackground(static_cast<console::ColorRef>(settings.GetInt("TextColor.Background")));
  console->SetForeground(static_cast<console::ColorRef>(settings.GetInt("TextColor.Foreground")));
  console->ClearRegion();
  console->RedrawAll();

  StartArguments arguments = ParseStartArguments(commandLine);
  DragAcceptFiles(window, TRUE);

  std::unique_ptr<StdinCapture> capture;
  if (!arguments.hasFile) {
    capture = StartCapture(CaptureLimitsFor(settings, arguments.options, std::string()));
    if (!capture) {
      MessageBoxA(nullptr, kPipeErrorText, kPipeErrorCaption, MB_OK | MB_ICONERROR);
      return 0;
    }
    arguments.fileArgument = capture->CaptureFileName();
    arguments.options["tailing"] = "on";
    arguments.options["_DisableTailWarning"] = "1";
  }

  auto chrome = std::make_unique<desktop::DesktopWindow>(*console, *viewer);
  viewer->window = chrome.get();
  ScreenDump dump;
  if (dump.Enabled()) SetTimer(window, kDumpTimerId, kDumpPeriodMs, nullptr);

  std::string fileArgument = arguments.fileArgument;
  std::string lastShown;
  // Further files of the command line get their windows once, with the first file view.
  std::vector<std::string> launches = arguments.launches;
  for (;;) {
    viewer->openAnother = false;
    const DWORD code = RunOneFileView(*viewer, *console, fileArgument, arguments.options, showCommand, launches,
                                      dump, capture.get());
    launches.clear();
    if (code == kFileViewOk) lastShown = fileArgument;
    if (viewer->openAnother) {
      fileArgument = viewer->nextFileName;
    } else if (code != kFileViewOk && !lastShown.empty() && lastShown != fileArgument) {
      // A file opened from the window that cannot be shown: back to the one shown before.
      fileArgument = lastShown;
    } else {
      break;
    }
  }

  if (capture) {
    const std::string name = capture->CaptureFileName();
    capture.reset();
    DeleteFileA(name.c_str());
  }
  KillTimer(window, viewer::win32::kTickTimerId);
  KillTimer(window, kDumpTimerId);
  console->SetHookData(nullptr);
  viewer->window = nullptr;
  chrome.reset();
  console.reset();
  viewer.reset();
  return 0;
}

}  // namespace orvane::app::win32
