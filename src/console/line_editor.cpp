// The line editor: reads one line from the input queue with insert/overwrite editing, history and
// cancel. One byte is one character, and every edit is echoed at the console cursor; on a UTF-8
// terminal the editor works in characters instead (line_editor_utf8.cpp).
#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/key_codes.h"

namespace orvane::console {

bool Console::InsertMode() {
  ScopedConsoleLock hold(lock_);
  return insertMode_;
}

void Console::EchoBackspaces(std::size_t n) {
  scratch_.assign(n, '\b');
  WriteString(scratch_.c_str());
}

// Rewrites the line from its first character, erasing one trailing cell, and leaves the screen
// cursor at the edit position (the screen cursor is at the edit position when called).
void Console::EchoRedrawTail(std::size_t position) {
  const std::size_t length = editLine_.size();
  scratch_.assign(length - position, ' ');
  scratch_ += " \b";
  scratch_.append(length, '\b');
  scratch_ += editLine_;
  scratch_.append(length - position, '\b');
  WriteString(scratch_.c_str());
}

// Erases the shown line (oldLength cells from its start) and shows editLine_ in its place.
void Console::EchoReplaceLine(std::size_t position, std::size_t oldLength) {
  scratch_.assign(position, '\b');
  scratch_.append(oldLength, ' ');
  scratch_.append(oldLength, '\b');
  scratch_ += editLine_;
  WriteString(scratch_.c_str());
}

Console::EditKey Console::ReadEditKey() {
  const unsigned char byte = ReadKey();
  switch (byte) {
    case keys::kBackspace: return {EditKey::kBackspace};
    case keys::kDelete: return {EditKey::kDelete};
    case keys::kLineFeed:
    case keys::kEnter: return {EditKey::kAccept};
    case 0: return {EditKey::kNone};  // a NUL could neither be echoed nor returned in a NUL-terminated line
    case keys::kTab: {
      // The spaces are read next, before anything typed after the Tab.
      const int width = TabWidth();
      for (int i = 0; i < width; ++i) PushKeyFront(' ');
      return {EditKey::kNone};
    }
    case keys::kEsc: break;
    default: return {EditKey::kCharacter, byte};
  }
  const unsigned char second = ReadKey();
  if (second == keys::kEsc) return {EditKey::kCancel};  // the Escape key
  if (second != keys::kCsi) return {EditKey::kNone};
  unsigned char letter = ReadKey();
  if (letter == 'O') letter = ReadKey();
  switch (letter) {
    case keys::kUp: return {EditKey::kUp};
    case keys::kDown: return {EditKey::kDown};
    case keys::kRight: return {EditKey::kRight};
    case keys::kLeft: return {EditKey::kLeft};
    case keys::kHome: return {EditKey::kHome};
    case keys::kEnd: return {EditKey::kEnd};
    case keys::kInsert: {
      ScopedConsoleLock hold(lock_);
      insertMode_ = !insertMode_;
      return {EditKey::kNone};
    }
    default: return {EditKey::kNone};
  }
}

// The history entry an Up or Down key recalls, moving historyPosition; false when there is none.
bool Console::StepHistory(bool up, std::size_t& historyPosition) const {
  if (history_.empty()) return false;
  if (up) {
    if (historyPosition == 0 || historyPosition >= history_.size()) historyPosition = history_.size();
    --historyPosition;
  } else {
    ++historyPosition;
    if (historyPosition >= history_.size()) historyPosition = 0;
  }
  return true;
}

char* Console::FinishLine(const std::string& line, char* out, int maxLength, bool newlineAfter,
                          bool addToHistory) {
  if (maxLength >= 0) {
    const std::size_t n = std::min(line.size(), static_cast<std::size_t>(maxLength));
    std::memcpy(out, line.data(), n);
    out[n] = '\0';
  }
  if (newlineAfter) WriteString("\n");
  if (addToHistory) Remember(line);
  return out;
}

void Console::Remember(const std::string& line) {
  if (line.empty()) return;
  history_.push_back(line);
  while (history_.size() > static_cast<std::size_t>(historyLimit_)) history_.erase(history_.begin());
}

char* Console::CancelLine(char* out, int maxLength, bool newlineAfter) {
  WriteString("\\");
  if (newlineAfter) WriteString("\n");
  if (maxLength >= 0) out[0] = '\0';
  return out;
}

char* Console::ReadLine(char* out, int maxLength, bool newlineAfter, bool addToHistory) {
  if (Utf8Input()) return ReadLineUtf8(out, maxLength, newlineAfter, addToHistory);
  editLine_.clear();
  std::size_t position = 0;
  std::size_t historyPosition = history_.size();

  bool done = false;
  while (!done) {
    const EditKey key = ReadEditKey();
    switch (key.kind) {
      case EditKey::kBackspace:
        if (position > 0) {
          --position;
          editLine_.erase(position, 1);
          WriteString("\b");
          EchoRedrawTail(position);
        }
        break;
      case EditKey::kAccept:
        done = true;
        break;
      case EditKey::kDelete:
        if (position < editLine_.size()) {
          editLine_.erase(position, 1);
          EchoRedrawTail(position);
        }
        break;
      case EditKey::kCancel:
        return CancelLine(out, maxLength, newlineAfter);
      case EditKey::kUp:
      case EditKey::kDown:
        if (StepHistory(key.kind == EditKey::kUp, historyPosition)) {
          const std::size_t oldLength = editLine_.size();
          editLine_ = history_[historyPosition];
          EchoReplaceLine(position, oldLength);
          position = editLine_.size();
        }
        break;
      case EditKey::kRight:
        if (position < editLine_.size()) {
          Printf("%c", editLine_[position]);
          ++position;
        }
        break;
      case EditKey::kLeft:
        if (position > 0) {
          --position;
          WriteString("\b");
        }
        break;
      case EditKey::kHome:
        EchoBackspaces(position);
        position = 0;
        break;
      case EditKey::kCharacter:
        if (InsertMode()) {
          editLine_.insert(position, 1, static_cast<char>(key.byte));
          Printf("%c", key.byte);
          ++position;
          if (position != editLine_.size()) EchoRedrawTail(position);
        } else {
          if (position < editLine_.size())
            editLine_[position] = static_cast<char>(key.byte);
          else
            editLine_.push_back(static_cast<char>(key.byte));
          Printf("%c", key.byte);
          ++position;
        }
        break;
      case EditKey::kEnd:  // this editor has never moved to the end
      case EditKey::kNone:
        break;
    }
    if (editLine_.size() > kMaxEditLength) done = true;
  }
  return FinishLine(editLine_, out, maxLength, newlineAfter, addToHistory);
}

}  // namespace orvane::console
