// Maps the bytes a terminal sends for keys onto the console's input byte vocabulary: cursor and
// editing keys in their several terminal spellings become ESC [ letter, Backspace becomes 8,
// Delete 127, a lone Esc ESC ESC; every other byte passes unchanged.
#pragma once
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

 private:
  enum class State { Ground, Escape, Csi, Ss3, LinuxFunction };
  void FinishCsi(unsigned char final, std::string& out);

  State state_ = State::Ground;
  std::string parameters_;  // parameter and intermediate bytes of a CSI sequence
};

}  // namespace orvane::console
