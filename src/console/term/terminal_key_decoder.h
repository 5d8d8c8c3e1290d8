// Maps the bytes a terminal sends for keys onto the console's input byte vocabulary: cursor and
// editing keys in their several terminal spellings become ESC [ letter, Backspace becomes 8,
// Delete 127, a lone Esc ESC ESC; every other byte passes unchanged. Mouse reports (SGR
// "ESC [ < b ; x ; y M" and the older "ESC [ M b x y") are never keys: wheel turns go to the
// wheel handler, presses of the left button to the click handler, everything else a mouse
// reports is dropped. Shift+Tab becomes ESC [ Z.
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
  // Called for each press of the left button without modifiers, with the cell's 0-based column
  // and row. Called on the thread that feeds the decoder.
  using ClickHandler = std::function<void(int x, int y)>;
  void SetClickHandler(ClickHandler handler) { click_ = std::move(handler); }

 private:
  enum class State { Ground, Escape, Csi, Ss3, LinuxFunction, LegacyMouse };
  void FinishCsi(unsigned char final, std::string& out);
  void MouseButton(int button, int x, int y);

  State state_ = State::Ground;
  std::string parameters_;  // parameter and intermediate bytes of a CSI sequence
  int legacyMouseLeft_ = 0;  // bytes of an "ESC [ M b x y" report still to come
  int legacyMouseButton_ = 0;
  int legacyMouseX_ = 0;
  WheelHandler wheel_;
  ClickHandler click_;
};

}  // namespace orvane::console
