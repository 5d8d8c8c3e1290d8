#include "console/term/terminal_key_decoder.h"

#include <cstdlib>
#include <cstring>

#include "console/key_codes.h"

namespace orvane::console {

namespace {

void Key(unsigned char letter, std::string& out) {
  out += static_cast<char>(keys::kEsc);
  out += static_cast<char>(keys::kCsi);
  out += static_cast<char>(letter);
}

// Keys spelled ESC [ number ~.
void TildeKey(int number, std::string& out) {
  switch (number) {
    case 1: case 7: Key(keys::kHome, out); return;
    case 4: case 8: Key(keys::kEnd, out); return;
    case 2: Key(keys::kInsert, out); return;
    case 3: out += static_cast<char>(keys::kDelete); return;
    case 5: Key(keys::kPageUp, out); return;
    case 6: Key(keys::kPageDown, out); return;
    default: break;
  }
  // F1..F5 = 11..15, F6..F10 = 17..21, F11, F12 = 23, 24.
  int f = 0;
  if (number >= 11 && number <= 15) f = number - 10;
  else if (number >= 17 && number <= 21) f = number - 11;
  else if (number == 23 || number == 24) f = number - 12;
  if (f) Key(keys::FunctionKey(f), out);
}

// The letter of a key that terminals send as ESC [ letter or ESC O letter, or 0.
unsigned char CursorLetter(unsigned char final) {
  switch (final) {
    case 'A': return keys::kUp;
    case 'B': return keys::kDown;
    case 'C': return keys::kRight;
    case 'D': return keys::kLeft;
    case 'H': return keys::kHome;
    case 'F': return keys::kEnd;
    default: return 0;
  }
}

}  // namespace

void TerminalKeyDecoder::Feed(unsigned char byte, std::string& out) {
  switch (state_) {
    case State::Ground:
      if (byte == keys::kEsc) {
        state_ = State::Escape;
      } else if (byte == 0x7F || byte == keys::kBackspace) {
        out += static_cast<char>(keys::kBackspace);
      } else {
        out += static_cast<char>(byte);
      }
      return;
    case State::Escape:
      if (byte == '[') {
        state_ = State::Csi;
        parameters_.clear();
      } else if (byte == 'O') {
        state_ = State::Ss3;
      } else if (byte == keys::kEsc) {
        // The first was the Escape key on its own; this one starts something new.
        out += "\x1b\x1b";
      } else {
        // Alt with a key: ESC and the key, as the vocabulary spells an unknown pair.
        state_ = State::Ground;
        out += static_cast<char>(keys::kEsc);
        Feed(byte, out);
      }
      return;
    case State::Ss3: {
      state_ = State::Ground;
      if (unsigned char letter = CursorLetter(byte)) Key(letter, out);
      else if (byte >= 'P' && byte <= 'S') Key(keys::FunctionKey(byte - 'P' + 1), out);
      else if (byte == 'M') out += static_cast<char>(keys::kEnter);  // keypad Enter
      return;
    }
    case State::LegacyMouse:
      // Three bytes follow "ESC [ M": the button + 32, then the column and the row.
      if (legacyMouseLeft_ == 3) legacyMouseButton_ = byte - 32;
      if (legacyMouseLeft_ == 2) legacyMouseX_ = byte - 33;
      if (--legacyMouseLeft_ == 0) {
        state_ = State::Ground;
        MouseButton(legacyMouseButton_, legacyMouseX_, byte - 33);
      }
      return;
    case State::LinuxFunction:
      // The Linux console spells F1..F5 as ESC [ [ A..E.
      state_ = State::Ground;
      if (byte >= 'A' && byte <= 'E') Key(keys::FunctionKey(byte - 'A' + 1), out);
      return;
    case State::Csi:
      if (parameters_.empty() && byte == '[') {
        state_ = State::LinuxFunction;
      } else if (byte >= 0x20 && byte <= 0x3F) {
        if (parameters_.size() < 16) parameters_ += static_cast<char>(byte);
      } else {
        state_ = State::Ground;
        if (byte >= 0x40 && byte <= 0x7E) FinishCsi(byte, out);
        // Anything else breaks the sequence, which is dropped.
      }
      return;
  }
}

void TerminalKeyDecoder::FinishCsi(unsigned char final, std::string& out) {
  if (final == 'M' && parameters_.empty()) {
    state_ = State::LegacyMouse;
    legacyMouseLeft_ = 3;
    return;
  }
  if (!parameters_.empty() && parameters_[0] == '<') {
    if (final == 'M') {  // 'm' is a release
      const char* p = parameters_.c_str() + 1;
      const int button = std::atoi(p);
      const char* column = std::strchr(p, ';');
      const char* row = column ? std::strchr(column + 1, ';') : nullptr;
      MouseButton(button, column ? std::atoi(column + 1) - 1 : -1, row ? std::atoi(row + 1) - 1 : -1);
    }
    return;
  }
  if (final == 'Z' && parameters_.empty()) {
    Key(keys::kBackTab, out);
    return;
  }
  if (unsigned char letter = CursorLetter(final)) {
    Key(letter, out);  // modifiers (ESC [ 1 ; 5 A) are not distinguished
    return;
  }
  if (final == '~') TildeKey(std::atoi(parameters_.c_str()), out);
  // Other sequences (focus, mouse, reports) are not keys and are dropped.
}

// Bit 6 of a button code marks the wheel (low bits 0 away from the user, 1 towards), bit 5
// motion, bits 2 to 4 Shift, Alt and Ctrl; button 0 is the left one. Other buttons and motion
// are left to the terminal's user and dropped here.
void TerminalKeyDecoder::MouseButton(int button, int x, int y) {
  if (button == 0) {
    if (click_ && x >= 0 && y >= 0) click_(x, y);
    return;
  }
  if (button < 0 || (button & 64) == 0 || (button & 3) > 1 || !wheel_) return;
  wheel_((button & 3) == 0, (button & 4) != 0);
}

void TerminalKeyDecoder::Flush(std::string& out) {
  if (state_ == State::Escape) out += "\x1b\x1b";
  state_ = State::Ground;
  parameters_.clear();
}

}  // namespace orvane::console
