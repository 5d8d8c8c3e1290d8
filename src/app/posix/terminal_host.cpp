#include "app/posix/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <thread>

#include "viewer/file_view.h"
#include "app/posix/exit_cleanup.h"
#include "app/posix/stream_source.h"
#include "console/console.h"
#include "console/term/terminal_input_driver.h"
#include "console/term/terminal_output_driver.h"
#include "desktop/credits.h"
#include "platform/clock.h"
#include "platform/fatal_error.h"
#include "platform/message_box.h"
#include "platform/text_locale.h"
#include "viewer/input_bindings.h"

namespace orvane::app::posix {

// The viewer's core: its commands, the file view and the Viewer this program hosts.
using namespace orvane::viewer;

namespace {

constexpr std::uint32_t kTickMs = 100;
constexpr int kWheelNotch = 120;
constexpr int kWheelLines = 3;

// Waits until the byte reads `value` (the start handshake polls, as the viewer thread does).
void WaitForReady(const ViewerStart& start, std::uint8_t value) {
  while (start.ready.load() != value) platform::SleepMs(1);
}

}  // namespace

TerminalHost::TerminalHost() : window_(viewer_, *this) {}

TerminalHost::~TerminalHost() {
  StopAll();
  for (int& fd : wakePipe_)
    if (fd >= 0) ::close(fd);
}

void TerminalHost::StopAll() {
  if (input_) input_->Stop();
  screen_.Leave();
  for (auto& capture : captures_) capture->Stop();
}

CaptureLimits TerminalHost::Limits(const settings::OptionMap& options) {
  return app::CaptureLimitsFor(viewer_.settings, options, TemporaryFolder());
}

StreamCapture* TerminalHost::StartCapture(int fd, const settings::OptionMap& options, std::string* error) {
  auto capture = std::make_unique<StreamCapture>();
  if (!capture->Start(fd, Limits(options), error)) return nullptr;
  captures_.push_back(std::move(capture));
  return captures_.back().get();
}

std::string TerminalHost::CaptureIfStream(const std::string& fileArgument, settings::OptionMap* fileOptions) {
  std::string name;
  settings::OptionMap glued;
  settings::SplitFileArgument(fileArgument, &name, &glued);
  if (!name.empty() && name.front() == '"') name.erase(0, 1);
  if (!name.empty() && name.back() == '"') name.pop_back();
  shownCapture_ = nullptr;
  captureNoted_ = false;
  for (auto& capture : captures_)
    if (capture->FileName() == name) shownCapture_ = capture.get();
  int fd = -1;
  if (!shownCapture_ && OpenStreamSource(name, &fd)) {
    std::string error;
    shownCapture_ = StartCapture(fd, *fileOptions, &error);
    ::close(fd);
    // Not captured: the file reader refuses the name with its own message.
    if (!shownCapture_) return fileArgument;
  }
  if (!shownCapture_) return fileArgument;
  (*fileOptions)["tailing"] = "on";
  (*fileOptions)["_DisableTailWarning"] = "1";
  for (const auto& entry : glued) (*fileOptions)[entry.first] = entry.second;  // glued items win
  return shownCapture_->FileName();
}

void TerminalHost::NoteStoppedCapture() {
  if (!shownCapture_ || captureNoted_) return;
  const CaptureStop reason = shownCapture_->StopReason();
  if (reason == CaptureStop::kNone) return;
  captureNoted_ = true;
  viewer_.queue.PostNotice(CaptureStopNotice(reason, shownCapture_->BytesCaptured()));
}

bool TerminalHost::StartConsole(std::string* error) {
  int columns = 80, rows = 24;
  screen_.Size(&columns, &rows);
  muted_ = true;  // nothing reaches the terminal before the alternate screen is on
  console_ = std::make_unique<console::Console>(nullptr, std::max(columns, kTerminalMinColumns),
                                                std::max(rows, kTerminalMinRows));
  output_ = std::make_unique<console::TerminalOutputDriver>(
      [this](std::string_view bytes) {
        if (!muted_) screen_.Write(bytes);
      },
      console::TerminalOutputDriver::ColorModeFromEnvironment(), platform::TextLocaleIsUtf8());
  console_->SetUtf8Input(platform::TextLocaleIsUtf8());  // the prompts read typed UTF-8 as characters
  input_ = std::make_unique<console::TerminalInputDriver>(screen_.KeyboardFd());
  // Wheel reports arrive on the input driver's reader thread; WheelCommands only posts.
  input_->SetWheelHandler([this](bool up, bool shift) {
    viewer::WheelCommands(viewer_, up ? kWheelNotch : -kWheelNotch, kWheelLines, shift);
  });
  // On the reader thread: only flags it and wakes the host's loop.
  input_->SetLostHandler([this] {
    terminalLost_ = true;
    const char byte = 1;
    (void)!::write(wakePipe_[1], &byte, 1);
  });
  // Clicks take the same way as keys, so that the menu and the pages meet them in order.
  input_->SetClickHandler([this](int x, int y) { console_->PushMouseClick(x, y); });
  console_->SetOutputDriver(output_.get());
  console_->SetInputDriver(input_.get());

  console_->SetBackground(static_cast<console::ColorRef>(viewer_.settings.GetInt("TextColor.Background")));
  console_->SetForeground(static_cast<console::ColorRef>(viewer_.settings.GetInt("TextColor.Foreground")));
  console_->SetCursorVisible(false);
  if (!screen_.Enter()) {
    *error = "cannot put the terminal into raw mode";
    return false;
  }
  InstallFatalMessageCleanup(&TerminalScreen::RestoreForFatalExit);
  muted_ = false;
  console_->ClearRegion();
  console_->RedrawAll();
  if (!input_->Start()) {
    *error = "cannot start reading keys";
    return false;
  }
  return true;
}

int TerminalHost::Run(const CommandLine& commandLine, const std::string& programName) {
  if (commandLine.version) {
    // The regular-expression library's licence asks binary distributions to carry its notice.
    std::printf("Orvane 1.0\n\nRegular expressions by PCRE2, under this licence:\n\n%s", desktop::PcreLicenceNotice());
    return kExitOk;
  }
  if (commandLine.help) {
    std::fputs(UsageText(programName).c_str(), stdout);
    return kExitOk;
  }
  settings::OptionMap options = commandLine.options;
  std::vector<std::string> files = commandLine.files;
  viewer_.settings.LoadFromRegistry();
  if (files.empty()) {
    if (::isatty(STDIN_FILENO)) {
      std::fputs(UsageText(programName).c_str(), stderr);
      return kExitUsage;
    }
    std::string error;
    const StreamCapture* capture = StartCapture(STDIN_FILENO, options, &error);
    if (!capture) {
      std::fprintf(stderr, "Orvane Pipe Error: %s\n", error.c_str());
      return kExitOpenFailed;
    }
    files.push_back(capture->FileName());
    // The capture reads its own duplicate; with this one gone the writer learns when the
    // capture stops reading (keys come from the terminal, not from standard input).
    const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (none >= 0) {
      ::dup2(none, STDIN_FILENO);
      ::close(none);
    }
  }

  std::string error;
  if (!screen_.Open(&error) || ::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.empty() ? "cannot create a pipe" : error.c_str());
    return kExitOpenFailed;
  }
  viewer_.window = &window_;
  viewer_.utf8Locale = platform::TextLocaleIsUtf8();
  viewer_.minGridColumns = kTerminalMinColumns;
  viewer_.minGridRows = kTerminalMinRows;
  viewer_.pagerKeys = true;
  if (!StartConsole(&error)) {
    StopAll();
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.c_str());
    return kExitOpenFailed;
  }

  {
    std::lock_guard<std::mutex> hold(pendingLock_);
    for (const auto& file : files) pending_.push_back({file, true, false});
  }
  bool anyFailed = false;
  std::string lastShown;
  while (!terminalLost_) {
    NextFile next;
    {
      std::lock_guard<std::mutex> hold(pendingLock_);
      if (pending_.empty()) break;
      next = pending_.front();
      pending_.pop_front();
      queuedThisView_ = 0;
    }
    openErrorsToStderr_ = next.fromCommandLine || next.reopening;
    settings::OptionMap fileOptions = options;
    const std::string argument = CaptureIfStream(next.argument, &fileOptions);
    const bool opened = RunFileViewHere(argument, fileOptions);
    if (opened) lastShown = argument;
    if (!opened && (next.fromCommandLine || next.reopening)) anyFailed = true;
    // The file shown before is gone as well: end as a failed open at start-up ends (its reason
    // on standard error, exit code 1), never by asking again and again.
    if (!opened && next.reopening) lastShown.clear();
    std::lock_guard<std::mutex> hold(pendingLock_);
    if (viewer_.openAnother) {
      viewer_.openAnother = false;
      pending_.push_front({viewer_.nextFileName, false, false});
    } else if (!opened && !next.fromCommandLine && !next.reopening && !lastShown.empty()) {
      // A file chosen in the viewer that could not be opened: back to the one shown before.
      pending_.push_front({lastShown, false, true});
    }
  }

  StopAll();
  for (const auto& text : openErrors_) std::fprintf(stderr, "%s\n", text.c_str());
  if (terminalLost_) {
    std::fprintf(stderr, "%s: the terminal went away\n", programName.c_str());
    return kExitTerminalLost;
  }
  return anyFailed ? kExitOpenFailed : kExitOk;
}

bool TerminalHost::RunFileViewHere(const std::string& fileArgument, const settings::OptionMap& options) {
  ViewerStart start;
  start.fileArgument = fileArgument;
  start.options = options;
  start.console = console_.get();
  start.viewer = &viewer_;
  fileViewEnded_ = false;
  screen_.DrainResize();

  int result = kFileViewOk;
  std::thread thread([&start, &result] {
    try {
      result = RunFileView(start);
    } catch (const std::exception& e) {
      platform::ShowErrorMessage(e.what(), "Unhandled C++ Exception");
      platform::ExitProcessNow(1);
    } catch (...) {
      platform::ShowErrorMessage("(unknown exception type)", "Unhandled C++ Exception");
      platform::ExitProcessNow(1);
    }
  });

  // The handshake: the viewer thread is bound to this host; let it go on.
  WaitForReady(start, 1);
  start.ready = 0;
  WaitForReady(start, 1);
  CheckTerminalSize(false);

  std::uint32_t nextTick = platform::TickCount() + kTickMs;
  while (!fileViewEnded_) {
    const std::uint32_t now = platform::TickCount();
    const int wait = static_cast<std::int32_t>(nextTick - now) > 0 ? static_cast<int>(nextTick - now) : 0;
    pollfd fds[3] = {{screen_.ResizeFd(), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}, {screen_.JobControlFd(), POLLIN, 0}};
    ::poll(fds, 3, wait);
    if (fds[2].revents & POLLIN) HandleJobSignals();
    if (fds[0].revents & POLLIN) {
      screen_.DrainResize();
      CheckTerminalSize(false);
    }
    if (fds[1].revents & POLLIN) {
      char buffer[16];
      while (::read(wakePipe_[0], buffer, sizeof buffer) > 0) {
      }
    }
    if (terminalLost_) EndForLostTerminal();
    if (fileViewEnded_) break;
    if (static_cast<std::int32_t>(platform::TickCount() - nextTick) >= 0) {
      NoteStoppedCapture();
      TimerTick(viewer_);
      nextTick = platform::TickCount() + kTickMs;
    }
  }
  thread.join();
  return result == kFileViewOk;
}

void TerminalHost::CheckTerminalSize(bool force) {
  if (paused_) return;
  int columns = 0, rows = 0;
  if (!screen_.Size(&columns, &rows)) return;
  if (columns < kTerminalMinColumns || rows < kTerminalMinRows) {
    muted_ = true;
    ShowTooSmall(columns, rows);
    return;
  }
  if (muted_.exchange(false)) force = true;  // the grid must be painted again in full
  if (force || columns != console_->Width() || rows != console_->Height()) {
    auto record = std::make_unique<ResizeRecord>();
    record->columns = columns;
    record->rows = rows;
    // Also while a prompt holds the queue: the resize must not be lost.
    viewer_.queue.ReplaceAtFrontEvenIfSuspended(ViewerCommand(CmdResize, 0, 0, 0, 0, std::move(record)));
  }
}

void TerminalHost::HandleJobSignals() {
  const int what = screen_.TakeJobSignals();
  if (what == 0 || terminalLost_) return;
  if (what == TerminalScreen::kJobStop) {
    if (paused_) {
      screen_.StopProcess();  // another program has the terminal and restores it itself
      return;
    }
    {
      // Between two frames: nothing is drawn from here until the terminal is back.
      console::ScopedConsoleLock hold(console_->Lock());
      muted_ = true;
      screen_.Leave();
    }
    screen_.StopProcess();
    screen_.Enter();
    screen_.TakeJobSignals();  // the continue that woke us
  } else if (paused_) {
    return;
  }
  // The terminal may show anything now: forget what it showed and paint it all.
  {
    console::ScopedConsoleLock hold(console_->Lock());
    output_->OnResized();
  }
  muted_ = true;
  CheckTerminalSize(true);
}

void TerminalHost::EndForLostTerminal() {
  muted_ = true;  // nobody sees the frames any more
  {
    std::lock_guard<std::mutex> hold(pendingLock_);
    pending_.clear();
  }
  // Esc Esc closes whatever waits for keys (a prompt, a box) and then the file view itself.
  console_->PushKeys("\x1b\x1b\x1b\x1b", 4);
  viewer_.queue.ReplaceAtFrontEvenIfSuspended(ViewerCommand(CmdQuit));
}

void TerminalHost::ShowTooSmall(int columns, int rows) {
  std::string notice = kTooSmallNotice;
  if (static_cast<int>(notice.size()) > columns) notice.resize(static_cast<std::size_t>(columns));
  std::string bytes = "\x1b[0m\x1b[2J\x1b[";
  bytes += std::to_string(rows > 1 ? rows / 2 : 1) + ";1H" + notice;
  // Under the console lock, so no frame of the output driver is cut in two.
  console::ScopedConsoleLock hold(console_->Lock());
  screen_.Write(bytes);
}

void TerminalHost::QueueNext(const std::string& fileArgument) {
  std::lock_guard<std::mutex> hold(pendingLock_);
  // In the order queued, before the files that were waiting already.
  pending_.insert(pending_.begin() + static_cast<std::ptrdiff_t>(queuedThisView_++), {fileArgument, false, false});
}

void TerminalHost::NotifyFileViewEnded() {
  fileViewEnded_ = true;
  const char byte = 1;
  (void)!::write(wakePipe_[1], &byte, 1);
}

void TerminalHost::TerminalGridSize(int* columns, int* rows) {
  *columns = console_->Width();
  *rows = console_->Height();
  int c = 0, r = 0;
  if (!screen_.Size(&c, &r)) return;
  *columns = std::max(c, kTerminalMinColumns);
  *rows = std::max(r, kTerminalMinRows);
}

void TerminalHost::PauseForProgram() {
  paused_ = true;
  input_->Stop();
  screen_.Leave();
}

void TerminalHost::ResumeAfterProgram() {
  screen_.Enter();
  paused_ = false;
  input_->Start();
  // The other program drew over everything: forget what the terminal showed and paint it all.
  output_->OnResized();
  console_->RedrawAll();
  CheckTerminalSize(false);
}

bool TerminalHost::RecordOpenError(const std::string& text) {
  if (!openErrorsToStderr_) return false;
  openErrors_.push_back(text);
  return true;
}

}  // namespace orvane::app::posix
