// Maps the bytes a terminal sends for keys onto the console's input byte vocabulary: cursor and
// editing keys in their several terminal spellings become ESC [ letter, Backspace becomes 8,
// Delete 127, a lone Esc ESC ESC; every other byte passes unchanged. Mouse reports (SGR
// "ESC [ < b ; x ; y M" and the older "ESC [ M b x y") are never keys: wheel turns go to the
// wheel handler, everything else a mouse reports is dropped.
#pragma once
#include <functional>
#include <string>

namespace orvane::console {

class TerminalKeyDecoder {
 public:
  // Consumes one byte from the terminal and appends any finished key's bytes to out.
  void Feed(unsigned char byte, std::string& out);
  // True while the start of an escape sequence waits for its remaining bytes.
  bool Pending() const { return state_ != State::Ground; }
  // No more bytes came in time: a lone ESC was the Escape key (ESC ESC); an unfinished
  // sequence is dropped.
  void Flush(std::string& out);

  // Called for each wheel notch: up true when the wheel turned away from the user, shift
  // while Shift was held. Called on the thread that feeds the decoder.
  using WheelHandler = std::function<void(bool up, bool shift)>;
  void SetWheelHandler(WheelHandler handler) { wheel_ = std::move(handler); }

 private:
  enum class State { Ground, Escape, Csi, Ss3, LinuxFunction, LegacyMouse };
  void FinishCsi(unsigned char final, std::string& out);
  void MouseButton(int button);

  State state_ = State::Ground;
  std::string parameters_;  // parameter and intermediate bytes of a CSI sequence
  int legacyMouseLeft_ = 0;  // bytes of an "ESC [ M b x y" report still to come
  int legacyMouseButton_ = 0;
  WheelHandler wheel_;
};

}  // namespace orvane::console
