#include "engine/line_parser.h"

#include <algorithm>
#include <utility>

#include "engine/line_code.h"
#include "engine/unicode_width.h"

namespace orvane::engine {

namespace {

std::uint16_t ClampLineLength(std::uint16_t n) {
  return std::clamp<std::uint16_t>(n, 1, LineParser::kLongestLine);
}
std::uint32_t ClampTab(std::uint32_t n) { return std::clamp<std::uint32_t>(n, 1, LineParser::kLargestTab); }

}  // namespace

LineParser::LineParser(const ParserOptions& options, std::uint16_t index)
    : options_(options),
      maxLineLength_(ClampLineLength(options.maxLineLength)),
      wordWrap_(options.wordWrap),
      tabSize_(ClampTab(options.tabSize)),
      index_(index),
      defaults_{options.foreground, options.background, options.attribute} {
  run_ = {0, 0, defaults_};
  Reset(0);
}

LineParser::~LineParser() = default;

void LineParser::PutBytes(const std::uint8_t* data, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) PutByte(data[i]);
}

void LineParser::PutBytesCoded(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest) {
  PutBytes(data, count);
  DrainCoded(out, widest);
}

void LineParser::DrainCoded(LineCode& out, std::uint32_t* widest) {
  const std::size_t lines = LineCount();
  if (lines == 0) return;
  LineCode::Word* p = out.Extend(lines);
  std::uint32_t wide = *widest;
  DrainCounted([&](const LineRecord& record) {
    p = LineCode::Put(p, record.byteLength, record.continued != 0, record.carry);
    wide = std::max<std::uint32_t>(wide, record.length);
  });
  out.End(p);
  *widest = wide;
}

// ---- queue ----------------------------------------------------------------------------------

LineRecord& LineParser::GrowSlots() {
  if (tail_ == slots_.size()) {
    if (head_ > 0) {
      // Move the queued lines to the front; the spare records end up behind them.
      std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(head_),
                  slots_.begin() + static_cast<std::ptrdiff_t>(tail_));
      tail_ -= head_;
      head_ = 0;
    } else {
      slots_.emplace_back();
    }
  }
  return slots_[tail_];
}

// Storing mode. Spare slots never hold text or runs: popping and resetting clear them.
void LineParser::QueueLine() {
  LineRecord& slot = tail_ < slots_.size() ? slots_[tail_] : GrowSlots();
  slot.byteLength = lineBytes_;
  slot.length = lineLength_;
  slot.continued = lineContinued_;
  slot.lastChar = lineLast_;
  slot.carry = lineCarry_;
  slot.SetText(text_.data(), lineLength_);
  slot.runs.swap(lineRuns_);  // the slot's old (empty) vector becomes the next line's
  lineRuns_.clear();
  slot.marks.swap(lineMarks_);
  lineMarks_.clear();
  ++tail_;
  lineFinished_ = true;
}

std::unique_ptr<LineRecord> LineParser::TakeOldest() {
  if (head_ == tail_) return nullptr;
  auto taken = std::make_unique<LineRecord>(std::move(slots_[head_]));
  if (++head_ == tail_) head_ = tail_ = 0;
  return taken;
}

bool LineParser::TakeLine(LineRecord& out) {
  if (head_ == tail_) return false;
  LineRecord& slot = slots_[head_];
  // Swapped, not moved: the slot takes over out's old buffers, and the room of its runs serves
  // the lines still to come (a caller that refills records allocates no runs per line).
  std::swap(out, slot);
  slot.text.reset();
  slot.runs.clear();
  slot.marks.clear();
  if (++head_ == tail_) head_ = tail_ = 0;
  return true;
}

// ---- modes and state ------------------------------------------------------------------------

void LineParser::Flush() {
  FinishDecoder();
  if (lineFinished_ && !LineStarted()) {
    // Bytes that made no character after the last finished line: they are its bytes.
    const std::uint64_t leftover = lineBytes_ + wordBytes_ + currentBytes_;
    lineBytes_ = wordBytes_ = currentBytes_ = 0;
    if (head_ != tail_)
      slots_[tail_ - 1].byteLength += leftover;
    else
      trailingBytes_ += leftover;
    return;
  }
  // Otherwise they belong to the line being built; they never invent a character.
  if (currentBytes_ > 0) {
    if (wordWrap_)
      wordBytes_ += currentBytes_;
    else
      lineBytes_ += currentBytes_;
    currentBytes_ = 0;
  }
  if (wordLength_ > 0) {
    FlushWord();
  } else if (wordBytes_ > 0) {
    lineBytes_ += wordBytes_;
    wordBytes_ = 0;
  }
  if (lineBytes_ > 0) EndLine(0);
}

void LineParser::Reset(std::uint8_t continued) {
  Flush();
  for (std::size_t i = head_; i < tail_; ++i) {
    slots_[i].text.reset();
    slots_[i].runs.clear();
    slots_[i].marks.clear();
  }
  head_ = tail_ = 0;
  lineFinished_ = false;
  trailingBytes_ = 0;
  ResetDecoder();
  currentBytes_ = 0;
  current_ = 0xFFFF;
  wordBytes_ = wordLength_ = 0;
  wordLast_ = 0xFFFF;
  if (!counting_) {
    text_.resize(std::size_t{maxLineLength_} + 1);
    if (wordWrap_) word_.resize(maxLineLength_);
  }
  lineBytes_ = lineLength_ = 0;
  lineRuns_.clear();
  lineMarks_.clear();
  lineContinued_ = continued;
  lineLast_ = -1;
  lineCarry_ = 0;
  shortTab_ = cuttingTab_ = splittingPair_ = false;
  run_ = {0, 0, defaults_};
}

void LineParser::SetCounting(bool on) {
  if (on == counting_) return;
  Reset(0);
  counting_ = on;
  if (!counting_) {
    text_.resize(std::size_t{maxLineLength_} + 1);
    if (wordWrap_) word_.resize(maxLineLength_);
  } else {
    std::vector<std::uint16_t>().swap(text_);
    std::vector<std::uint16_t>().swap(word_);
  }
}

void LineParser::SetColors(const CellColors& colors) {
  if (counting_) return;
  // An open run that is still empty is recoloured, not closed: a line never records an empty
  // run before another, so a restart that starts with codes records what the full parse does.
  if (run_.length == 0) {
    run_.colors = colors;
    return;
  }
  lineRuns_.push_back(run_);
  run_ = {static_cast<std::int32_t>(lineLength_ + wordLength_), 0, colors};
}

// ---- producing characters -------------------------------------------------------------------

void LineParser::Emit() {
  if (wordWrap_) {
    if (wordLength_ == maxLineLength_) FlushWord();
    if (!counting_) word_[wordLength_] = current_;
    wordLast_ = current_;
    wordBytes_ += currentBytes_;
    ++wordLength_;
    ++run_.length;
    currentBytes_ = 0;
    const std::uint16_t c = current_;
    if (c != 0 && c != 9 && c != 10 && c != 32 && wordLength_ != maxLineLength_) return;
    FlushWord();
    return;
  }
  if (lineLength_ == maxLineLength_) EndLine(1);
  if (!counting_) text_[lineLength_] = current_;
  lineLast_ = static_cast<std::int16_t>(current_);
  lineBytes_ += currentBytes_;
  ++lineLength_;
  ++run_.length;
  currentBytes_ = 0;
  if (current_ == 10)
    EndLine(0);
  else if (lineLength_ == maxLineLength_)
    EndLine(1);
}

void LineParser::EmitPair(std::uint16_t first, std::uint16_t second) {
  if (wordWrap_) {
    if (wordLength_ + 2 > maxLineLength_ && wordLength_ > 0) {
      FlushWord();
      PairStartsWord();
    }
  } else if (lineLength_ + 2 > maxLineLength_ && lineLength_ > 0) {
    EndLine(1);
  }
  // Only lines one character long split a pair; the line with its second half covers no byte
  // of its own, so it cannot be restarted.
  splittingPair_ = maxLineLength_ < 2;
  current_ = first;
  Emit();
  splittingPair_ = false;
  current_ = second;
  Emit();
}

void LineParser::ReplaceLastLineChar(std::uint16_t c) {
  if (wordLength_ > 0) {
    if (!counting_) word_[wordLength_ - 1] = c;
    wordLast_ = c;
    wordBytes_ += currentBytes_;
  } else {
    if (!counting_) text_[lineLength_ - 1] = c;
    lineLast_ = static_cast<std::int16_t>(c);
    lineBytes_ += currentBytes_;
  }
  currentBytes_ = 0;
}

void LineParser::AddMarkToLastLineChar(char32_t mark) {
  if (counting_) return;
  const std::uint16_t* chars = wordLength_ > 0 ? word_.data() : text_.data();
  const std::uint32_t n = wordLength_ > 0 ? wordLength_ : lineLength_;
  std::int32_t index = static_cast<std::int32_t>(lineLength_ + wordLength_) - 1;
  // The second cell of a pair belongs to the first, when the first is on this line too.
  const std::uint16_t last = chars[n - 1];
  if ((last == kWideFiller || (last >= 0xDC00 && last <= 0xDFFF)) && n >= 2) --index;
  if (lineMarks_.empty() || lineMarks_.back().index != index) lineMarks_.push_back({index, {}});
  std::array<std::uint16_t, kCellMarkUnits>& units = lineMarks_.back().units;
  const std::size_t used = static_cast<std::size_t>(std::find(units.begin(), units.end(), 0) - units.begin());
  if (mark < 0x10000) {
    if (used < kCellMarkUnits) units[used] = static_cast<std::uint16_t>(mark);
  } else if (used + 2 <= kCellMarkUnits) {
    units[used] = static_cast<std::uint16_t>(0xD800 + ((mark - 0x10000) >> 10));
    units[used + 1] = static_cast<std::uint16_t>(0xDC00 + ((mark - 0x10000) & 0x3FF));
  }
}

void LineParser::FlushWord() {
  if (lineLength_ + wordLength_ > maxLineLength_) EndLine(1);
  if (!counting_) std::copy_n(word_.data(), wordLength_, text_.data() + lineLength_);
  lineLast_ = static_cast<std::int16_t>(wordLast_);
  lineLength_ += wordLength_;
  lineBytes_ += wordBytes_;
  wordLength_ = wordBytes_ = 0;
  if (lineLength_ == maxLineLength_)
    EndLine(1);
  else if (lineLast_ == 10)
    EndLine(0);
}

void LineParser::ExpandTab() {
  const std::uint32_t column = lineLength_ + wordLength_;
  std::uint32_t n = tabSize_ - column % tabSize_;
  if (column + n >= maxLineLength_) n = maxLineLength_ - column;
  // With word wrap the pending word may already reach past the line's room; the tab still ends
  // the word with one space instead of vanishing.
  // Only such a tab can end the line in its middle (its one space ends it); a restart at the
  // next line knows it from the carry, as there the column is not known.
  if (column >= maxLineLength_ || shortTab_) n = 1;
  shortTab_ = false;
  cuttingTab_ = column >= maxLineLength_;
  for (std::uint32_t i = 0; i < n; ++i) {
    current_ = 32;
    Emit();
  }
  cuttingTab_ = false;
}

void LineParser::EndLine(std::uint8_t nextContinued) {
  std::uint16_t carry = 0;
  if (nextContinued) {
    carry = CaptureCarry(wordLength_ > 0);
    if (cuttingTab_ && wordLength_ > 0 && carry != kCarryUnknown) carry |= kCarryShortTab;
    if (splittingPair_) carry = kCarryUnknown;
  }
  if (counting_) {
    EndCountedLine(nextContinued);
    lineCarry_ = carry;
    return;
  }
  const std::uint32_t finished = lineLength_;
  lineRuns_.push_back(run_);
  // Marks of the pending word's characters move with them to the new line.
  std::vector<CellMarks> moved;
  while (!lineMarks_.empty() && lineMarks_.back().index >= static_cast<std::int32_t>(finished)) {
    moved.insert(moved.begin(), lineMarks_.back());
    moved.front().index -= static_cast<std::int32_t>(finished);
    lineMarks_.pop_back();
  }
  QueueLine();
  if (!moved.empty()) lineMarks_ = std::move(moved);
  lineBytes_ = lineLength_ = 0;
  lineContinued_ = nextContinued;
  lineLast_ = -1;
  lineCarry_ = carry;

  // Carry the open run over: the part of it past the finished line (the pending word's
  // characters, with word wrap) continues on the new line.
  const auto length = static_cast<std::int32_t>(finished);
  const auto word = static_cast<std::int32_t>(wordLength_);
  const std::int32_t d = run_.start - length;
  const std::int32_t c = d < 0 ? d + run_.length : run_.length;
  if (c < 0) {
    run_ = {0, word, defaults_};
  } else {
    run_.start = std::max(d, 0);
    run_.length = c;
  }
  if (!nextContinued) {
    run_ = {0, 0, defaults_};
    return;
  }
  // The open run stays open on the new line; the other runs of the finished line that reach
  // past its end (with word wrap, the moved word's earlier colours) are copied. A parser
  // restarted at the new line (Restart) makes the same runs.
  // So a word that word wrap moves keeps the colours of its own characters, each as it was
  // coded. (Recolouring the whole moved word with the run open at the break, as a simpler
  // rule would, paints a word whose colour changes inside it in one colour: that loses the
  // codes and makes the word's look depend on where the line breaks.)
  const std::vector<ColorRun>& finishedRuns = slots_[tail_ - 1].runs;
  for (std::size_t i = 0; i + 1 < finishedRuns.size(); ++i) {
    const ColorRun& r = finishedRuns[i];
    if (r.start + r.length <= length) continue;
    std::int32_t start = r.start - length;
    std::int32_t len = r.length;
    if (start < 0) {
      len += start;
      start = 0;
    }
    if (len < 0) continue;
    lineRuns_.push_back({start, len, r.colors});
  }
}

void LineParser::CountLongRun(const std::uint8_t* chars, std::size_t count) {
  std::uint32_t room = maxLineLength_ - lineLength_;
  while (count >= room) {
    lineBytes_ += currentBytes_ + room;
    currentBytes_ = 0;
    lineLength_ = maxLineLength_;
    chars += room;
    count -= room;
    lineLast_ = chars[-1];
    current_ = chars[-1];
    EndCountedLine(1);
    room = maxLineLength_;
  }
  if (count > 0) {
    lineBytes_ += currentBytes_ + static_cast<std::uint32_t>(count);
    currentBytes_ = 0;
    lineLength_ += static_cast<std::uint32_t>(count);
    lineLast_ = chars[count - 1];
    current_ = chars[count - 1];
  }
}

}  // namespace orvane::engine
