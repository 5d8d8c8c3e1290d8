// The text of the line editor on a UTF-8 terminal, held as characters: what the user typed,
// decoded, with a cursor that moves by whole characters and a horizontal scroll that keeps the
// cursor inside the field the line is shown in.
//
// A byte that is not part of a valid UTF-8 sequence stays a character of its own (shown as its
// Latin-1 character), so that no byte typed is lost from the line handed back. A character of
// no width (combining mark, joiner, variation selector) belongs to the character before it:
// the cursor never stops between them, and Backspace and Delete take both.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace orvane::console {

class EditText {
 public:
  // Characters 0x110000 + b stand for a byte b that is not valid UTF-8.
  static constexpr char32_t kRawByte = 0x110000;

  // Replaces the text by the decoded bytes and puts the cursor at its end.
  void Assign(std::string_view bytes);
  void Clear();
  // The text's bytes: characters in UTF-8, raw bytes as they came; at most maxBytes of them,
  // cut before a character that would not fit whole.
  std::string Bytes(std::size_t maxBytes = std::string::npos) const;
  std::size_t ByteSize() const { return bytes_; }
  bool Empty() const { return chars_.empty(); }

  // Puts c at the cursor and moves past it. In overwrite mode c replaces the character under
  // the cursor (a character of no width is always added to the one before the cursor).
  void Insert(char32_t c, bool overwrite);
  bool Backspace();  // false when nothing changed
  bool Delete();
  bool Left();
  bool Right();
  void Home() { cursor_ = 0; }
  void End() { cursor_ = chars_.size(); }

  // The field of `width` cells (at least 1) showing the text: one UTF-16 unit a cell (a wide
  // character is its unit and engine::kWideFiller, one outside the Basic Multilingual Plane its
  // surrogate pair) with the marks drawn over it, spaces after the text, and the cursor's
  // column. Scrolls as little as keeps the cursor in the field, and shows as much of the text
  // as fits.
  struct Field {
    std::vector<CellText> cells;
    int cursor = 0;
  };
  Field Layout(int width);

 private:
  std::size_t NextStart(std::size_t i) const;
  std::size_t PreviousStart(std::size_t i) const;
  int Columns(std::size_t from, std::size_t to) const;
  int WidthAt(std::size_t i) const;
  void AppendCells(std::size_t i, std::vector<CellText>& out) const;
  void Erase(std::size_t from, std::size_t to);

  std::vector<char32_t> chars_;
  std::size_t cursor_ = 0;  // index of the first character of a cluster, or chars_.size()
  std::size_t scroll_ = 0;  // the first character shown
  std::size_t bytes_ = 0;   // the size of Bytes()
};

// Decodes the UTF-8 character at s[i] and moves i past it; a byte that starts no valid
// sequence is EditText::kRawByte + byte.
char32_t DecodeEditChar(std::string_view s, std::size_t& i);

}  // namespace orvane::console
