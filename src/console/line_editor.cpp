// The line editor: reads one line from the input queue with insert/overwrite editing, history and
// cancel, echoing every edit at the console cursor.
#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/key_codes.h"

namespace orvane::console {

namespace {
// Input lines end on their own once they grow past this many characters.
constexpr std::size_t kMaxEditLength = 4096;
}  // namespace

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

char* Console::ReadLine(char* out, int maxLength, bool newlineAfter, bool addToHistory) {
  editLine_.clear();
  std::size_t position = 0;
  std::size_t historyPosition = history_.size();

  auto recall = [&](std::size_t index) {
    const std::size_t oldLength = editLine_.size();
    editLine_ = history_[index];
    EchoReplaceLine(position, oldLength);
    position = editLine_.size();
  };

  bool done = false;
  while (!done) {
    const unsigned char byte = ReadKey();
    switch (byte) {
      case keys::kBackspace:
        if (position > 0) {
          --position;
          editLine_.erase(position, 1);
          WriteString("\b");
          EchoRedrawTail(position);
        }
        break;
      case keys::kTab: {
        // The spaces are read next, before anything typed after the Tab.
        const int width = TabWidth();
        for (int i = 0; i < width; ++i) PushKeyFront(' ');
        break;
      }
      case keys::kLineFeed:
      case keys::kEnter:
        done = true;
        break;
      case keys::kDelete:
        if (position < editLine_.size()) {
          editLine_.erase(position, 1);
          EchoRedrawTail(position);
        }
        break;
      case keys::kEsc: {
        const unsigned char second = ReadKey();
        if (second == keys::kEsc) {  // the Escape key: cancel
          WriteString("\\");
          if (newlineAfter) WriteString("\n");
          if (maxLength >= 0) out[0] = '\0';
          return out;
        }
        if (second != keys::kCsi) break;
        unsigned char letter = ReadKey();
        if (letter == 'O') letter = ReadKey();
        switch (letter) {
          case keys::kUp:
            if (history_.empty()) break;
            if (historyPosition == 0 || historyPosition >= history_.size())
              historyPosition = history_.size();
            --historyPosition;
            recall(historyPosition);
            break;
          case keys::kDown:
            if (history_.empty()) break;
            ++historyPosition;
            if (historyPosition >= history_.size()) historyPosition = 0;
            recall(historyPosition);
            break;
          case keys::kRight:
            if (position < editLine_.size()) {
              Printf("%c", editLine_[position]);
              ++position;
            }
            break;
          case keys::kLeft:
            if (position > 0) {
              --position;
              WriteString("\b");
            }
            break;
          case keys::kHome:
            EchoBackspaces(position);
            position = 0;
            break;
          case keys::kInsert: {
            ScopedConsoleLock hold(lock_);
            insertMode_ = !insertMode_;
            break;
          }
          default:
            break;
        }
        break;
      }
      case 0:
        // A NUL could neither be echoed nor returned in a NUL-terminated line.
        break;
      default:
        if (InsertMode()) {
          editLine_.insert(position, 1, static_cast<char>(byte));
          Printf("%c", byte);
          ++position;
          if (position != editLine_.size()) EchoRedrawTail(position);
        } else {
          if (position < editLine_.size())
            editLine_[position] = static_cast<char>(byte);
          else
            editLine_.push_back(static_cast<char>(byte));
          Printf("%c", byte);
          ++position;
        }
        break;
    }
    if (editLine_.size() > kMaxEditLength) done = true;
  }

  if (maxLength >= 0) {
    const std::size_t n = std::min(editLine_.size(), static_cast<std::size_t>(maxLength));
    std::memcpy(out, editLine_.data(), n);
    out[n] = '\0';
  }
  if (newlineAfter) WriteString("\n");
  if (addToHistory && !editLine_.empty()) {
    history_.push_back(editLine_);
    while (history_.size() > static_cast<std::size_t>(historyLimit_)) history_.erase(history_.begin());
  }
  return out;
}

}  // namespace orvane::console
