// The terminal the program runs in: where keys come from (standard input, or /dev/tty when
// standard input is a pipe), where the screen goes, its size, raw mode with the alternate
// screen and wheel reporting, and the window-size signal.
//
// Every way out leaves the terminal as it was: Leave (also from the destructor), exit(), and
// the fatal signals (TerminalRawMode's restorer, chained behind the exit cleanup).
//
// Threads: the host's thread enters and leaves; Write may be called from any thread (callers
// that race with the output driver hold the console lock). The SIGWINCH handler only writes a
// byte to the resize pipe, the stop and continue handlers one byte each to the job pipe.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace orvane::console {
class TerminalRawMode;
}

namespace orvane::app::posix {

class TerminalScreen {
 public:
  TerminalScreen();
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Finds the terminal. False (with *error) when there is none to read keys from.
  bool Open(std::string* error);
  int KeyboardFd() const { return keyboard_; }
  int OutputFd() const { return output_; }

  // The terminal's size in cells; false when it cannot be read.
  bool Size(int* columns, int* rows) const;

  // Raw mode, alternate screen, title saved, wheel reporting on, cursor hidden.
  bool Enter();
  // Back to the mode and screen the terminal had (no effect when not entered).
  void Leave();
  bool Entered() const { return entered_; }

  // The read end of the pipe the window-size signal writes to (one byte per signal).
  int ResizeFd() const { return resizePipe_[0]; }
  // Reads away what the signal wrote.
  void DrainResize();

  // Job control: the read end of the pipe the stop (SIGTSTP) and continue (SIGCONT) signals
  // write to, and what arrived: kJobStop when a stop was asked for, else kJobContinue when
  // the program was continued, else 0.
  static constexpr int kJobStop = 1, kJobContinue = 2;
  int JobControlFd() const { return jobPipe_[0]; }
  int TakeJobSignals();
  // Stops the process the way the stop signal would have (the caller left the terminal
  // first); returns once the process was continued.
  void StopProcess();

  void Write(std::string_view bytes) const;

  // Restores the terminal of the running program from anywhere (fatal error path).
  static void RestoreForFatalExit();

 private:
  int keyboard_ = -1;
  bool keyboardOwned_ = false;
  int output_ = -1;
  bool outputOwned_ = false;
  int resizePipe_[2] = {-1, -1};
  int jobPipe_[2] = {-1, -1};
  bool entered_ = false;
  std::unique_ptr<console::TerminalRawMode> raw_;
};

}  // namespace orvane::app::posix
