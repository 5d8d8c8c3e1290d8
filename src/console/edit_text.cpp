#include "console/edit_text.h"

#include "engine/unicode_width.h"

namespace orvane::console {

namespace {

// Shown in place of a base for a mark that has none (the line starts with it).
constexpr char16_t kDottedCircle = 0x25CC;

bool IsRaw(char32_t c) { return c >= EditText::kRawByte; }
bool IsMark(char32_t c) { return !IsRaw(c) && engine::IsZeroWidthCodePoint(c); }

std::size_t EncodedSize(char32_t c) {
  if (IsRaw(c) || c < 0x80) return 1;
  return c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

}  // namespace

char32_t DecodeEditChar(std::string_view s, std::size_t& i) {
  const auto byte = static_cast<std::uint8_t>(s[i++]);
  if (byte < 0x80) return byte;
  const engine::Utf8Lead lead = engine::LeadOf(byte);
  if (lead.continuations == 0 || s.size() - i < lead.continuations) return EditText::kRawByte + byte;
  char32_t cp = lead.bits;
  for (std::size_t k = 0; k < lead.continuations; ++k) {
    const auto next = static_cast<std::uint8_t>(s[i + k]);
    const bool ok = k == 0 ? next >= lead.low && next <= lead.high : next >= 0x80 && next <= 0xBF;
    if (!ok) return EditText::kRawByte + byte;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  i += lead.continuations;
  return cp;
}

void EditText::Assign(std::string_view bytes) {
  Clear();
  for (std::size_t i = 0; i < bytes.size();) chars_.push_back(DecodeEditChar(bytes, i));
  bytes_ = bytes.size();
  cursor_ = chars_.size();
}

void EditText::Clear() {
  chars_.clear();
  cursor_ = scroll_ = bytes_ = 0;
}

std::string EditText::Bytes(std::size_t maxBytes) const {
  std::string out;
  for (char32_t c : chars_) {
    if (out.size() + EncodedSize(c) > maxBytes) break;
    if (IsRaw(c))
      out += static_cast<char>(c - kRawByte);
    else
      engine::AppendUtf8(out, c);
  }
  return out;
}

std::size_t EditText::NextStart(std::size_t i) const {
  ++i;
  while (i < chars_.size() && IsMark(chars_[i])) ++i;
  return i;
}

std::size_t EditText::PreviousStart(std::size_t i) const {
  --i;
  while (i > 0 && IsMark(chars_[i])) --i;
  return i;
}

void EditText::Erase(std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) bytes_ -= EncodedSize(chars_[i]);
  chars_.erase(chars_.begin() + static_cast<std::ptrdiff_t>(from), chars_.begin() + static_cast<std::ptrdiff_t>(to));
}

void EditText::Insert(char32_t c, bool overwrite) {
  if (overwrite && !IsMark(c) && cursor_ < chars_.size()) Erase(cursor_, NextStart(cursor_));
  chars_.insert(chars_.begin() + static_cast<std::ptrdiff_t>(cursor_), c);
  bytes_ += EncodedSize(c);
  // Past the character and any marks that now belong to it (a mark typed before the marks of
  // a line's first character joins them).
  ++cursor_;
  while (cursor_ < chars_.size() && IsMark(chars_[cursor_])) ++cursor_;
}

bool EditText::Backspace() {
  if (cursor_ == 0) return false;
  const std::size_t start = PreviousStart(cursor_);
  Erase(start, cursor_);
  cursor_ = start;
  return true;
}

bool EditText::Delete() {
  if (cursor_ >= chars_.size()) return false;
  Erase(cursor_, NextStart(cursor_));
  return true;
}

bool EditText::Left() {
  if (cursor_ == 0) return false;
  cursor_ = PreviousStart(cursor_);
  return true;
}

bool EditText::Right() {
  if (cursor_ >= chars_.size()) return false;
  cursor_ = NextStart(cursor_);
  return true;
}

int EditText::WidthAt(std::size_t i) const {
  const char32_t c = chars_[i];
  if (IsRaw(c) || IsMark(c)) return 1;
  return c > 0xFFFF || engine::IsWideCodePoint(c) ? 2 : 1;
}

int EditText::Columns(std::size_t from, std::size_t to) const {
  int columns = 0;
  for (std::size_t i = from; i < to; i = NextStart(i)) columns += WidthAt(i);
  return columns;
}

void EditText::AppendCells(std::size_t i, std::vector<CellText>& out) const {
  const char32_t c = chars_[i];
  CellText cell;
  if (IsRaw(c)) {
    cell = static_cast<std::uint16_t>(c - kRawByte);  // the byte as its Latin-1 character
    out.push_back(cell);
    return;
  }
  if (c > 0xFFFF) {
    cell = static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10));
    out.push_back(cell);
  } else {
    cell = static_cast<std::uint16_t>(IsMark(c) ? kDottedCircle : c);
  }
  // Marks compose with their base where a precomposed character exists; the cell carries
  // others, as many as it holds.
  std::size_t used = 0;
  // (A mark without a base is drawn over a dotted circle.)
  for (std::size_t k = IsMark(c) ? i : i + 1; k < chars_.size() && IsMark(chars_[k]); ++k) {
    const char32_t mark = chars_[k];
    if (c <= 0xFFFF && used == 0)
      if (const std::uint16_t composed = engine::ComposeMark(cell.unit, mark)) {
        cell.unit = composed;
        continue;
      }
    if (!engine::IsVisibleMark(mark)) continue;
    if (mark < 0x10000 && used < cell.marks.size()) {
      cell.marks[used++] = static_cast<std::uint16_t>(mark);
    } else if (mark >= 0x10000 && used + 2 <= cell.marks.size()) {
      cell.marks[used++] = static_cast<std::uint16_t>(0xD800 + ((mark - 0x10000) >> 10));
      cell.marks[used++] = static_cast<std::uint16_t>(0xDC00 + ((mark - 0x10000) & 0x3FF));
    }
  }
  if (c > 0xFFFF) {
    // The marks go with the first cell; the second holds the low surrogate.
    out.back().marks = cell.marks;
    CellText low;
    low = static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    out.push_back(low);
    return;
  }
  out.push_back(cell);
  if (WidthAt(i) == 2) {
    CellText filler;
    filler = engine::kWideFiller;
    out.push_back(filler);
  }
}

EditText::Field EditText::Layout(int width) {
  if (width < 1) width = 1;
  // The cursor's cell must lie in the field.
  if (cursor_ < scroll_) scroll_ = cursor_;
  while (scroll_ < cursor_ && Columns(scroll_, cursor_) > width - 1) scroll_ = NextStart(scroll_);
  // No room left unused at the end while text is hidden at the start.
  while (scroll_ > 0) {
    const std::size_t earlier = PreviousStart(scroll_);
    if (Columns(earlier, chars_.size()) + 1 > width) break;
    scroll_ = earlier;
  }

  Field field;
  const auto limit = static_cast<std::size_t>(width);
  for (std::size_t i = scroll_; i < chars_.size(); i = NextStart(i)) {
    if (i == cursor_) field.cursor = static_cast<int>(field.cells.size());
    if (field.cells.size() + static_cast<std::size_t>(WidthAt(i)) > limit) break;
    AppendCells(i, field.cells);
  }
  if (cursor_ == chars_.size()) field.cursor = static_cast<int>(field.cells.size());
  field.cells.resize(limit);  // blank cells
  return field;
}

}  // namespace orvane::console
