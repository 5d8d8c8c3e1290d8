#include "app/posix/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

#include "viewer/file_view.h"
#include "app/posix/exit_cleanup.h"
#include "console/console.h"
#include "console/term/terminal_input_driver.h"
#include "console/term/terminal_output_driver.h"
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
  capture_.Stop();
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
  input_ = std::make_unique<console::TerminalInputDriver>(screen_.KeyboardFd());
  // Wheel reports arrive on the input driver's reader thread; WheelCommands only posts.
  input_->SetWheelHandler([this](bool up, bool shift) {
    viewer::WheelCommands(viewer_, up ? kWheelNotch : -kWheelNotch, kWheelLines, shift);
  });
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
  if (commandLine.help || commandLine.version) {
    std::fputs(commandLine.version ? "Orvane 1.0\n" : UsageText(programName).c_str(), stdout);
    return kExitOk;
  }
  settings::OptionMap options = commandLine.options;
  std::vector<std::string> files = commandLine.files;
  if (files.empty()) {
    if (::isatty(STDIN_FILENO)) {
      std::fputs(UsageText(programName).c_str(), stderr);
      return kExitUsage;
    }
    std::string error;
    if (!capture_.Start(STDIN_FILENO, &error)) {
      std::fprintf(stderr, "Orvane Pipe Error: %s\n", error.c_str());
      return kExitOpenFailed;
    }
    files.push_back(capture_.FileName());
    options["tailing"] = "on";
    options["_DisableTailWarning"] = "1";
  }

  std::string error;
  if (!screen_.Open(&error) || ::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.empty() ? "cannot create a pipe" : error.c_str());
    return kExitOpenFailed;
  }
  viewer_.settings.LoadFromRegistry();
  viewer_.window = &window_;
  viewer_.utf8Locale = platform::TextLocaleIsUtf8();
  viewer_.minGridColumns = kTerminalMinColumns;
  viewer_.minGridRows = kTerminalMinRows;
  if (!StartConsole(&error)) {
    StopAll();
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.c_str());
    return kExitOpenFailed;
  }

  {
    std::lock_guard<std::mutex> hold(pendingLock_);
    for (const auto& file : files) pending_.push_back({file, true});
  }
  bool anyFailed = false;
  std::string lastShown;
  for (;;) {
    NextFile next;
    {
      std::lock_guard<std::mutex> hold(pendingLock_);
      if (pending_.empty()) break;
      next = pending_.front();
      pending_.pop_front();
      queuedThisView_ = 0;
    }
    openingFromCommandLine_ = next.fromCommandLine;
    const bool opened = RunFileViewHere(next.argument, options);
    if (opened) lastShown = next.argument;
    if (!opened && next.fromCommandLine) anyFailed = true;
    std::lock_guard<std::mutex> hold(pendingLock_);
    if (viewer_.openAnother) {
      viewer_.openAnother = false;
      pending_.push_front({viewer_.nextFileName, false});
    } else if (!opened && !next.fromCommandLine && !lastShown.empty()) {
      // A file chosen in the viewer that could not be opened: back to the one shown before.
      pending_.push_front({lastShown, false});
    }
  }

  StopAll();
  for (const auto& text : openErrors_) std::fprintf(stderr, "%s\n", text.c_str());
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
    pollfd fds[2] = {{screen_.ResizeFd(), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    ::poll(fds, 2, wait);
    if (fds[0].revents & POLLIN) {
      screen_.DrainResize();
      CheckTerminalSize(false);
    }
    if (fds[1].revents & POLLIN) {
      char buffer[16];
      while (::read(wakePipe_[0], buffer, sizeof buffer) > 0) {
      }
    }
    if (fileViewEnded_) break;
    if (static_cast<std::int32_t>(platform::TickCount() - nextTick) >= 0) {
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
  pending_.insert(pending_.begin() + static_cast<std::ptrdiff_t>(queuedThisView_++), {fileArgument, false});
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
  if (!openingFromCommandLine_) return false;
  openErrors_.push_back(text);
  return true;
}

}  // namespace orvane::app::posix
