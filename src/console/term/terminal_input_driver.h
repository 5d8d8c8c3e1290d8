// Reads keys from a terminal and pushes them into the console's input queue in the console's
// vocabulary (see TerminalKeyDecoder). Either a reader thread of its own does the reading
// (Start), the way a window thread feeds the keyboard driver, or, without one, every Poll of
// the console reads what is waiting.
//
// Lock order: the reader thread takes only the console lock (inside PushKeys). Poll runs with
// the console lock held and therefore never waits for the reader. Stop the driver (or destroy
// it) before the console it feeds.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "console/drivers.h"
#include "console/term/terminal_key_decoder.h"

namespace orvane::console {

class TerminalInputDriver : public InputDriver {
 public:
  // How long the bytes after an ESC may take before the ESC counts as the Escape key alone.
  static constexpr int kDefaultEscapeTimeoutMs = 50;

  // Reads fd (not owned; put the terminal in raw mode first, see TerminalRawMode).
  explicit TerminalInputDriver(int fd, int escapeTimeoutMs = kDefaultEscapeTimeoutMs);
  ~TerminalInputDriver() override;  // stops the reader thread
  TerminalInputDriver(const TerminalInputDriver&) = delete;
  TerminalInputDriver& operator=(const TerminalInputDriver&) = delete;

  // The descriptor keys come from: standard input when it is a terminal, else a new descriptor
  // of the controlling terminal (/dev/tty; *owned is then true). -1 when there is none.
  static int OpenKeyboard(int standardInput, bool* owned);

  // Where wheel turns go (see TerminalKeyDecoder); set before Start.
  void SetWheelHandler(TerminalKeyDecoder::WheelHandler handler) {
    decoder_.SetWheelHandler(std::move(handler));
  }

  // Called on the reader thread when the terminal reports end of input or an error (it hung
  // up or went away); the reader ends then. Set before Start.
  void SetLostHandler(std::function<void()> handler) { lost_ = std::move(handler); }

  // Where left-button clicks go (see TerminalKeyDecoder); set before Start.
  void SetClickHandler(TerminalKeyDecoder::ClickHandler handler) { decoder_.SetClickHandler(std::move(handler)); }

  // Starts the reader thread (after Attach). False when it could not be started.
  bool Start();
  void Stop();
  // Without a reader thread: reads what is waiting, without blocking.
  void Poll() override;

  // Waits up to waitMs for bytes (less when an ESC is waiting for its follower), reads what has
  // arrived and pushes the finished keys. False once the terminal reports end of input or an
  // error. Called by one thread at a time: the reader thread once started, otherwise Poll.
  bool Pump(int waitMs);

 private:
  int fd_;
  int escapeTimeoutMs_;
  TerminalKeyDecoder decoder_;   // touched only by the pumping thread
  std::uint32_t lastByteTime_ = 0;
  int wakePipe_[2] = {-1, -1};   // written by Stop to end the reader's wait
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  std::thread reader_;
  std::function<void()> lost_;
};

}  // namespace orvane::console
