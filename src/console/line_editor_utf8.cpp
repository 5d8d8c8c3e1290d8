// The line editor on a UTF-8 terminal: typed bytes are decoded into characters (the bytes of one
// character may arrive apart; the next byte is waited for), and after every key the field the
// line is shown in is written again, one character a cell (console/edit_text.h).
#include "console/console.h"
#include "console/edit_text.h"
#include "console/key_codes.h"
#include "engine/unicode_width.h"

namespace orvane::console {

void Console::SetUtf8Input(bool on) {
  ScopedConsoleLock hold(lock_);
  utf8Input_ = on;
}

bool Console::Utf8Input() {
  ScopedConsoleLock hold(lock_);
  return utf8Input_;
}

// The character that starts with the typed byte `first`. A byte that does not continue its
// sequence is put back to be read as a key of its own, and the bytes before it are each one
// character (EditText::kRawByte + byte), the first returned and the others put back too.
char32_t Console::ReadTypedCharacter(unsigned char first) {
  const engine::Utf8Lead lead = engine::LeadOf(first);
  if (first < 0x80 || lead.continuations == 0) return first < 0x80 ? first : EditText::kRawByte + first;
  char32_t cp = lead.bits;
  unsigned char taken[3];
  for (int k = 0; k < lead.continuations; ++k) {
    const unsigned char next = ReadKey();
    const bool fits = k == 0 ? next >= lead.low && next <= lead.high : next >= 0x80 && next <= 0xBF;
    if (!fits) {
      PushKeyFront(next);
      // Continuation bytes that came alone start no sequence: they come back as raw bytes.
      for (int j = k - 1; j >= 0; --j) PushKeyFront(taken[j]);
      return EditText::kRawByte + first;
    }
    taken[k] = next;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  return cp;
}

char* Console::ReadLineUtf8(char* out, int maxLength, bool newlineAfter, bool addToHistory) {
  // The field: from the cursor to the region's right edge, on a line of its own when that
  // leaves too little room.
  constexpr int kMinField = 4;
  if (RegionWidthMinus1() + 1 - CursorX() < kMinField) WriteString("\n");
  const int left = CursorX(), row = CursorY();
  const int width = RegionWidthMinus1() + 1 - left;

  EditText text;
  auto show = [&] {
    const EditText::Field field = text.Layout(width);
    bool autoRefresh;
    {
      ScopedConsoleLock hold(lock_);
      for (int i = 0; i < width; ++i) {
        Cell& cell = rows_[regionTop_ + row][regionLeft_ + left + i];
        const CellText& c = field.cells[static_cast<std::size_t>(i)];
        if (cell.character == c && cell.colors == colors_) continue;
        cell.character = c;
        cell.colors = colors_;
        cell.dirty = 1;
      }
      GotoXY(left + field.cursor, row);
      autoRefresh = autoRefresh_;
    }
    if (autoRefresh) Refresh();
  };

  std::size_t historyPosition = history_.size();
  for (bool done = false; !done;) {
    const EditKey key = ReadEditKey();
    bool changed = true;
    switch (key.kind) {
      case EditKey::kCharacter:
        text.Insert(ReadTypedCharacter(key.byte), !InsertMode());
        break;
      case EditKey::kBackspace: changed = text.Backspace(); break;
      case EditKey::kDelete: changed = text.Delete(); break;
      case EditKey::kLeft: changed = text.Left(); break;
      case EditKey::kRight: changed = text.Right(); break;
      case EditKey::kHome: text.Home(); break;
      case EditKey::kEnd: text.End(); break;
      case EditKey::kUp:
      case EditKey::kDown:
        changed = StepHistory(key.kind == EditKey::kUp, historyPosition);
        if (changed) text.Assign(history_[historyPosition]);
        break;
      case EditKey::kAccept: done = true; break;
      case EditKey::kCancel: return CancelLine(out, maxLength, newlineAfter);
      case EditKey::kNone: changed = false; break;
    }
    if (text.ByteSize() > kMaxEditLength) done = true;
    if (changed) show();
  }
  // out holds whole characters only; the history keeps the line as it was typed.
  FinishLine(text.Bytes(maxLength >= 0 ? static_cast<std::size_t>(maxLength) : std::string::npos), out, maxLength,
             newlineAfter, false);
  if (addToHistory) Remember(text.Bytes());
  return out;
}

}  // namespace orvane::console
