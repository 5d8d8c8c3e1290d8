/*
 * Finds the terminal's key and output descriptors, switches it into raw mode with the alternate
 * screen, and turns window-size, stop and continue signals into single bytes on two nonblocking
 * pipes that the host's loop can poll. The signal handlers only call write and restore errno; they
 * reach the pipes through atomics that hold -1 while no pipe exists. Open must succeed before
 * Enter, and Enter and Leave come in pairs. The destructor puts the default handlers back, closes
 * the pipes and closes only the descriptors this object opened. g_screen lets RestoreForFatalExit
 * reach the entered screen without an instance.
 */
#include "app/posix/terminal_screen.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "app/posix/exit_cleanup.h"
#include "console/term/terminal_input_driver.h"
#include "console/term/terminal_raw_mode.h"

namespace orvane::app::posix {

namespace {

// Alternate screen on, the window title pushed, wheel (and, unavoidably, button) reports in
// the SGR form, cursor hidden.
constexpr std::string_view kEnterSequence = "\x1b[?1049h\x1b[22;0t\x1b[?1000h\x1b[?1006h\x1b[?25l";
// The reverse; the raw mode writes it on every way out (at most 63 bytes).
constexpr const char* kLeaveSequence = "\x1b[0m\x1b[?25h\x1b[?1006l\x1b[?1000l\x1b[?1049l\x1b[23;0t";

std::atomic<int> g_resizeWriteFd{-1};
TerminalScreen* g_screen = nullptr;  // the entered screen, for the fatal-error path

std::atomic<int> g_jobWriteFd{-1};

// Handles both SIGTSTP and SIGCONT: it writes 'S' for a stop and 'C' for anything else, and it
// restores errno so the interrupted code sees its own value.
void OnJobSignal(int signal) {
  const int saved = errno;
  const int fd = g_jobWriteFd.load();
  const char byte = signal == SIGTSTP ? 'S' : 'C';
  if (fd >= 0) (void)!::write(fd, &byte, 1);
  errno = saved;
}

void InstallJobHandler(int signal) {
  struct sigaction action {};
  action.sa_handler = OnJobSignal;
  sigemptyset(&action.sa_mask);
  // With SA_RESTART, system calls cut short by the signal resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void OnWindowChange(int) {
  const int saved = errno;
  const int fd = g_resizeWriteFd.load();
  const char byte = 1;
  if (fd >= 0) (void)!::write(fd, &byte, 1);
  errno = saved;
}

}  // namespace

TerminalScreen::TerminalScreen() = default;

TerminalScreen::~TerminalScreen() {
  Leave();
  if (resizePipe_[0] >= 0) {
    std::signal(SIGWINCH, SIG_DFL);
    // The write end is cleared before the pipe is closed, so a late signal writes nothing rather
    // than writing to a closed or reused descriptor number.
    g_resizeWriteFd = -1;
    ::close(resizePipe_[0]);
    ::close(resizePipe_[1]);
  }
  if (jobPipe_[0] >= 0) {
    std::signal(SIGTSTP, SIG_DFL);
    std::signal(SIGCONT, SIG_DFL);
    g_jobWriteFd = -1;
    ::close(jobPipe_[0]);
    ::close(jobPipe_[1]);
  }
  if (keyboardOwned_) ::close(keyboard_);
  if (outputOwned_) ::close(output_);
}

bool TerminalScreen::Open(std::string* error) {
  keyboard_ = console::TerminalInputDriver::OpenKeyboard(STDIN_FILENO, &keyboardOwned_);
  if (keyboard_ < 0) {
    *error = "no terminal to read keys from (/dev/tty cannot be opened)";
    return false;
  }
  // Output is chosen in this order: standard output if it is a terminal, then the keyboard
  // descriptor if this object owns it, then a fresh /dev/tty, and last the keyboard descriptor.
  // For example, with output redirected to a file and keys on standard input, /dev/tty is opened
  // for writing.
  if (::isatty(STDOUT_FILENO)) {
    output_ = STDOUT_FILENO;
  } else if (keyboardOwned_) {
    output_ = keyboard_;  // /dev/tty, opened for reading and writing
  } else {
    output_ = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    outputOwned_ = output_ >= 0;
    if (output_ < 0) output_ = keyboard_;
  }
  // The pipes are nonblocking, so the read loops in DrainResize and TakeJobSignals end when the
  // pipe is empty. O_CLOEXEC keeps the pipes out of programs started later, such as the editor.
  if (::pipe2(resizePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    *error = "cannot create a pipe";
    return false;
  }
  // The write end is published before the handler is installed, so the first signal already has
  // somewhere to write.
  g_resizeWriteFd = resizePipe_[1];
  struct sigaction action {};
  action.sa_handler = OnWindowChange;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);

  if (::pipe2(jobPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    *error = "cannot create a pipe";
    return false;
  }
  g_jobWriteFd = jobPipe_[1];
  // A stop asked for while job control is off (nohup, some scripts) stays ignored.
  struct sigaction current {};
  sigaction(SIGTSTP, nullptr, &current);
  if (current.sa_handler != SIG_IGN) InstallJobHandler(SIGTSTP);
  InstallJobHandler(SIGCONT);
  return true;
}

int TerminalScreen::TakeJobSignals() {
  char buffer[64];
  int what = 0;
  ssize_t got;
  while ((got = ::read(jobPipe_[0], buffer, sizeof buffer)) > 0)
    for (ssize_t i = 0; i < got; ++i) what |= buffer[i] == 'S' ? kJobStop : kJobContinue;
  // A stop wins over a continue. 'C' then 'S' in one read gives 3, which becomes kJobStop; a lone
  // 'C' gives 2, and an empty pipe gives 0.
  return what & kJobStop ? kJobStop : what;
}

void TerminalScreen::StopProcess() {
  // The default action stops every thread; raise returns once the process is continued.
  std::signal(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
  InstallJobHandler(SIGTSTP);
}

bool TerminalScreen::Size(int* columns, int* rows) const {
  winsize ws{};
  // A size of zero counts as unreadable, so the keyboard descriptor is tried next.
  if (::ioctl(output_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
    if (::ioctl(keyboard_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  }
  *columns = ws.ws_col;
  *rows = ws.ws_row;
  return true;
}

bool TerminalScreen::Enter() {
  if (entered_) return true;
  raw_ = std::make_unique<console::TerminalRawMode>(keyboard_, kLeaveSequence);
  // On failure nothing is written and entered_ stays false.
  if (!raw_->Active()) {
    raw_.reset();
    return false;
  }
  InstallExitCleanupHandlers();
  Write(kEnterSequence);
  entered_ = true;
  g_screen = this;
  return true;
}

void TerminalScreen::Leave() {
  if (!entered_) return;
  entered_ = false;
  g_screen = nullptr;
  raw_.reset();  // writes the leave sequence and restores the mode
  InstallExitCleanupHandlers();  // the raw mode put its predecessors back
}

void TerminalScreen::DrainResize() {
  char buffer[64];
  // Only the fact that a signal arrived matters, so the bytes are thrown away until the read fails
  // with EAGAIN.
  while (::read(resizePipe_[0], buffer, sizeof buffer) > 0) {
  }
}

void TerminalScreen::Write(std::string_view bytes) const {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  // Partial writes continue from where they stopped and EINTR retries; any other error drops the
  // remaining bytes.
  while (left > 0) {
    const ssize_t n = ::write(output_, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

void TerminalScreen::RestoreForFatalExit() {
  if (TerminalScreen* screen = g_screen) {
    // The pointer is cleared first, so a second call does nothing.
    g_screen = nullptr;
    if (screen->raw_) screen->raw_->Restore();
  }
}

}  // namespace orvane::app::posix
