/*
 * Reads terminal bytes through the key decoder and pushes the finished keys into the console,
 * either on a reader thread (Start) or during Poll; both go through Pump. Stop wakes the reader
 * through a pipe, and an unfinished escape sequence shortens each wait so a lone ESC is flushed
 * once the escape timeout passes.
 */
#include "console/term/terminal_input_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/console.h"
#include "platform/clock.h"

namespace orvane::console {

TerminalInputDriver::TerminalInputDriver(int fd, int escapeTimeoutMs)
    : fd_(fd), escapeTimeoutMs_(escapeTimeoutMs) {}

TerminalInputDriver::~TerminalInputDriver() { Stop(); }

int TerminalInputDriver::OpenKeyboard(int standardInput, bool* owned) {
  *owned = false;
  if (::isatty(standardInput)) return standardInput;
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) *owned = true;
  return fd;
}

bool TerminalInputDriver::Start() {
  if (running_ || !console_) return false;
  if (::pipe(wakePipe_) != 0) return false;
  stop_ = false;
  running_ = true;
  reader_ = std::thread([this] {
    while (!stop_) {
      // Rounds of one second let stop_ be rechecked; a false Pump (hang-up or error) ends the
      // thread and reports the loss unless a stop was requested.
      if (!Pump(1000)) {
        if (!stop_ && lost_) lost_();
        break;
      }
    }
  });
  return true;
}

void TerminalInputDriver::Stop() {
  if (!running_) return;
  stop_ = true;
  const char wake = 1;
  (void)!::write(wakePipe_[1], &wake, 1);
  reader_.join();
  ::close(wakePipe_[0]);
  ::close(wakePipe_[1]);
  wakePipe_[0] = wakePipe_[1] = -1;
  running_ = false;
}

void TerminalInputDriver::Poll() {
  if (!running_) Pump(0);
}

bool TerminalInputDriver::Pump(int waitMs) {
  if (!console_) return false;
  if (decoder_.Pending()) {
    // With a 50 ms timeout and an ESC read 30 ms ago, the wait is cut to 20 ms.
    const int left = escapeTimeoutMs_ - static_cast<int>(platform::TickCount() - lastByteTime_);
    if (left < waitMs) waitMs = left < 0 ? 0 : left;
  }
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
  const int n = ::poll(fds, wakePipe_[0] >= 0 ? 2 : 1, waitMs);
  if (n < 0 && errno != EINTR) return false;

  std::string keys;
  bool alive = true;
  if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    unsigned char buffer[256];
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      for (ssize_t i = 0; i < got; ++i) decoder_.Feed(buffer[i], keys);
      lastByteTime_ = platform::TickCount();
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      alive = false;
    }
  }
  if (decoder_.Pending() &&
      static_cast<int>(platform::TickCount() - lastByteTime_) >= escapeTimeoutMs_)
    decoder_.Flush(keys);
  if (!keys.empty()) console_->PushKeys(keys.data(), static_cast<int>(keys.size()));
  return alive;
}

}  // namespace orvane::console
