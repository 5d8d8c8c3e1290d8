// Puts a terminal into raw mode (bytes as typed, no echo, no line editing, no signals from
// keys) and guarantees the old mode comes back on every way out of the process: destruction,
// exit(), and fatal signals (the handler restores the terminal and re-raises the signal).
#pragma once
#include <string>

namespace orvane::console {

class TerminalRawMode {
 public:
  // fd: the terminal. leaveSequence: bytes written to it when the mode is restored (for
  // example to show the cursor and reset colours), at most 63 of them. Only one raw mode can
  // be active in a process; a second one is not applied (Active() is false).
  explicit TerminalRawMode(int fd, const std::string& leaveSequence = "");
  ~TerminalRawMode();
  TerminalRawMode(const TerminalRawMode&) = delete;
  TerminalRawMode& operator=(const TerminalRawMode&) = delete;

  bool Active() const { return active_; }
  // Restores the terminal now (also done by the destructor).
  void Restore();

 private:
  bool active_ = false;
};

}  // namespace orvane::console
