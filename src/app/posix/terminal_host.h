// The terminal program's host: plays the window's part for the viewer. It owns the terminal
// (raw mode, alternate screen, size), the console grid with its terminal drivers, the Viewer
// and its window services, and the standard-input capture; it runs one file view after
// another (the command line's files in turn, then files opened from the viewer), and while a
// file view runs it turns window-size changes into CmdResize and calls the 100 ms timer tick.
//
// Threads: Run is the host's thread (the window thread's part). The file view runs on a viewer
// thread of its own; the input driver reads keys on its reader thread and the capture copies
// standard input on its own. The viewer thread reaches the host only through the methods
// marked below; pending_ is guarded by pendingLock_ (a leaf lock).
#pragma once
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/posix/command_line.h"
#include "app/posix/stream_capture.h"
#include "app/posix/terminal_screen.h"
#include "app/posix/terminal_window.h"
#include "viewer/viewer.h"

namespace orvane::console {
class Console;
class TerminalInputDriver;
class TerminalOutputDriver;
}

namespace orvane::app::posix {

// Below this size the terminal shows a short notice instead of the viewer.
inline constexpr int kTerminalMinColumns = 20;
inline constexpr int kTerminalMinRows = 10;
inline constexpr const char* kTooSmallNotice = "Terminal too small";

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitOpenFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitTerminalLost = 1;

class TerminalHost {
 public:
  TerminalHost();
  ~TerminalHost();
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Shows the files (or standard input) and returns the process's exit code.
  int Run(const CommandLine& commandLine, const std::string& programName);

  // --- called by the window services on the viewer thread
  // Shows fileArgument right after the current file view.
  void QueueNext(const std::string& fileArgument);
  // Wakes the host's loop: the file view is ending.
  void NotifyFileViewEnded();
  // The grid size the terminal asks for now (its size, at least the minimum).
  void TerminalGridSize(int* columns, int* rows);
  // Hands the terminal to another program (keys stopped, normal screen) and takes it back.
  void PauseForProgram();
  void ResumeAfterProgram();
  // Open errors of the command line's files are printed on standard error at the end instead
  // of being shown in a box; true while such a file is being opened.
  bool RecordOpenError(const std::string& text);

  TerminalScreen& Screen() { return screen_; }
  console::Console* GridConsole() { return console_.get(); }

 private:
  struct NextFile {
    std::string argument;
    bool fromCommandLine = false;
    // The file shown before, opened again after a file chosen in the viewer failed to open.
    bool reopening = false;
  };

  bool StartConsole(std::string* error);
  // The capture's limits from the settings and the options ("_CaptureLimitMB").
  CaptureLimits Limits(const settings::OptionMap& options);
  // For a stream (standard input, a pipe, a FIFO, a /proc file): starts its capture, or finds
  // the one running, and returns the capture file's name with tailing added to *fileOptions.
  // Anything else comes back unchanged. Remembers which capture the next file view shows.
  std::string CaptureIfStream(const std::string& fileArgument, settings::OptionMap* fileOptions);
  // Starts a capture of fd; null (with *error) when it could not start.
  StreamCapture* StartCapture(int fd, const settings::OptionMap& options, std::string* error);
  // Puts why the shown capture stopped into the bottom bar, once per file view.
  void NoteStoppedCapture();
  // Runs one file view to its end; false when its file could not be opened.
  bool RunFileViewHere(const std::string& fileArgument, const settings::OptionMap& options);
  // Compares the terminal with the grid; posts CmdResize or shows the too-small notice.
  void CheckTerminalSize(bool force);
  void ShowTooSmall(int columns, int rows);
  // Job control on the host's thread: gives the terminal back and stops (a stop signal), and
  // takes the terminal again and paints it all once continued.
  void HandleJobSignals();
  // The terminal went away: the file view ends (its prompts and boxes are closed with Esc
  // Esc) and no further file is shown.
  void EndForLostTerminal();
  void StopAll();

  TerminalScreen screen_;
  viewer::Viewer viewer_;
  TerminalWindow window_;
  std::unique_ptr<console::Console> console_;
  std::unique_ptr<console::TerminalOutputDriver> output_;
  std::unique_ptr<console::TerminalInputDriver> input_;
  // Every capture started, kept (and its file) until the end: the viewer may show any of them
  // again. Host thread only.
  std::vector<std::unique_ptr<StreamCapture>> captures_;
  StreamCapture* shownCapture_ = nullptr;  // the capture the current file view shows, if any
  bool captureNoted_ = false;              // its stop was put into the bottom bar

  std::atomic<bool> muted_{false};  // frames are dropped while the too-small notice shows
  std::atomic<bool> paused_{false};  // another program has the terminal: sizes are checked after
  int wakePipe_[2] = {-1, -1};      // the viewer thread writes one byte when its file view ends
  std::atomic<bool> fileViewEnded_{false};
  std::atomic<bool> terminalLost_{false};  // set by the key reader when the terminal hung up

  std::mutex pendingLock_;
  std::deque<NextFile> pending_;  // guarded by pendingLock_
  std::size_t queuedThisView_ = 0;  // files QueueNext put at the front during this file view
  // True while a file of the command line, or the file shown before (reopening), is being
  // opened: its open error goes to standard error at the end rather than into a box.
  std::atomic<bool> openErrorsToStderr_{false};
  std::vector<std::string> openErrors_;  // viewer thread while a file view runs, host after
};

}  // namespace orvane::app::posix
