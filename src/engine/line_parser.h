// The base of the line parsers: turns the bytes of a file, fed in order, into display lines.
//
// A kind of parser (text, binary, UTF-16, chat log) decides in PutByteRaw what character a byte
// or byte pair is; this base class does the rest: tab expansion, splitting lines at the maximum
// length (optionally at word boundaries), ending a line after a line feed, colour runs and the
// queue of finished lines.
//
// Two modes:
//   storing   records carry their text and colour runs (the line database's chunk loader);
//   counting  records carry only byteLength, length, continued and lastChar (the scanner).
//
// Feeding: PutByte is the reference, one byte at a time. PutBytes feeds a buffer and gives
// exactly the same lines as PutByte over the same bytes, whatever the split points; the text
// parser overrides it with a fast path. Call Reset before feeding bytes from a new position and
// Flush at the end of the data, then drain the queue; a caller that took lines before the end
// adds TakeTrailingBytes to the last line it took, so that the lines cover every byte.
//
// The queue of finished lines: FrontLine gives the oldest one, PopLine removes it. A pointer from
// FrontLine stays valid until the next call that feeds, flushes, resets, switches mode or pops.
// The queue recycles its record slots: in counting mode no record is allocated per line and
// records carry no text or runs (slots given back by PopLine(true) are reused as they are), so
// a scanner over hundreds of millions of lines should drain with
//     while (const LineRecord* r = parser.FrontLine()) { use(*r); parser.PopLine(true); }
// after every PutBytes. PopLine(false) and TakeLine hand a record over to the caller instead
// (in storing mode its text is exactly length + 1 units, no trimming needed).
//
// A parser object is used by one thread at a time.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/cell_colors.h"
#include "engine/line_record.h"

namespace orvane::engine {

class LineCode;

// The six values a parser is built from.
struct ParserOptions {
  std::uint16_t maxLineLength = 32766;  // the wrap width; clamped to 1..32766
  bool wordWrap = false;                // break lines at word boundaries
  std::uint32_t tabSize = 8;            // clamped to 1..64
  ColorRef foreground = 0;              // default colours of the text
  ColorRef background = 0;
  std::uint32_t attribute = 0;
};

class LineParser {
 public:
  static constexpr std::uint16_t kLongestLine = 32766;
  static constexpr std::uint32_t kLargestTab = 64;

  LineParser(const ParserOptions& options, std::uint16_t index);
  virtual ~LineParser();
  LineParser(const LineParser&) = delete;
  LineParser& operator=(const LineParser&) = delete;

  // True when the characters are UTF-16 units, false when they are byte values.
  virtual bool IsWide() const = 0;
  // A new parser of the same kind built from the same options and index, in storing mode and
  // reset; neither the mode nor the state of this one is copied.
  virtual std::unique_ptr<LineParser> Clone() const = 0;
  // The kind-specific byte handler; currentBytes already counts the byte.
  virtual void PutByteRaw(std::uint8_t byte) = 0;

  void PutByte(std::uint8_t byte) {
    ++currentBytes_;
    PutByteRaw(byte);
  }
  // Feeds `count` bytes; the same lines as PutByte on each of them in turn.
  virtual void PutBytes(const std::uint8_t* data, std::size_t count);

  // Ends the data: a pending word is placed and a line that has a character is ended. Bytes
  // at the end that made no character (the CR of an LF CR line end, NULs, half a UTF-16 unit, an
  // unfinished colour code) never make a line of their own: when the line being built has no
  // character they join the last line finished since Reset, in the queue when it is still
  // there, else they wait in TakeTrailingBytes for whoever took that line. Only when no line
  // was finished since Reset do they form one (a file of nothing but such bytes has one line).
  void Flush();
  // The bytes Flush attributed to a line already taken from the queue (0 when none); the
  // caller adds them to the last line it took. Reading them clears them.
  std::uint64_t TakeTrailingBytes() { return std::exchange(trailingBytes_, 0); }
  // True when the line being built has a character, so that another line certainly follows
  // the finished ones (no trailing bytes can join them any more).
  bool LineStarted() const { return lineLength_ > 0 || wordLength_ > 0; }
  // Flushes, discards every queued line and starts afresh; the first line gets `continued`.
  void Reset(std::uint8_t continued);
  // Restarting at a display line that continues a long line. Such a line may take over a little
  // state from the lines before it besides its bytes (a tab cut short at the wrap, the chat
  // colours); the parser records it in the line's `carry`, in both modes. Restart(carry), then
  // feeding the bytes from the line's first byte on, produces exactly the display lines the
  // parse from the beginning of the long line produced from there on.
  void Restart(std::uint16_t carry) {
    Reset(1);
    lineCarry_ = carry;
    shortTab_ = (carry & kCarryShortTab) != 0;
    RestoreCarry(carry);
  }
  // True when, in counting mode, a line feed byte leaves the parser in the same state whatever
  // came before it, so that a parse may start right after any line feed (with Reset(0) and that
  // line feed fed first) and give the lines a parse from the beginning gives from there on.
  virtual bool RestartsAfterLineFeed() const { return false; }
  // Whether its lines keep the marks drawn over their cells (LineRecord::marks).
  virtual bool KeepsMarks() const { return false; }
  // False when every carry of this parser is 0, so that any continued line restarts with 0.
  virtual bool CarriesState() const { return wordWrap_; }
  // Carry bit of a line whose first word was ended by a tab that, at the end of the line
  // before, expanded to one space; bits 1..14 belong to the parser kind.
  static constexpr std::uint16_t kCarryShortTab = 1;
  // The carry of a continued line whose state does not fit in the 14 bits: such a line cannot
  // be restarted, a parse must start at an earlier line (the line database walks back).
  static constexpr std::uint16_t kCarryUnknown = 0x8000;

  // Switches between counting and storing mode (resetting the parser when the mode changes).
  void SetCounting(bool on);
  bool IsCounting() const { return counting_; }

  // Completed lines waiting in the queue.
  std::size_t LineCount() const { return tail_ - head_; }
  // The oldest queued line, null when none.
  LineRecord* FrontLine() { return head_ == tail_ ? nullptr : &slots_[head_]; }
  // Removes the oldest queued line. release = true drops it (its slot is reused) and returns
  // null; release = false hands the record to the caller. Returns null when the queue is empty.
  std::unique_ptr<LineRecord> PopLine(bool release) {
    if (release && head_ != tail_) {
      LineRecord& slot = slots_[head_];
      if (!counting_) {
        slot.text.reset();
        slot.runs.clear();
        slot.marks.clear();
      }
      if (++head_ == tail_) head_ = tail_ = 0;
      return nullptr;
    }
    return TakeOldest();
  }
  // Counting mode: use(record) for every queued line, oldest first, then the queue is empty (as
  // if each had been taken with PopLine(true)); one pass for a scanner's drain.
  template <typename Use>
  void DrainCounted(Use use) {
    for (std::size_t i = head_; i < tail_; ++i) use(static_cast<const LineRecord&>(slots_[i]));
    head_ = tail_ = 0;
  }
  // Counting mode: feeds `count` bytes as PutBytes does and appends the lines finished (those
  // queued before first) to `out`, raising *widest to the longest of them; the queue is then
  // empty. A kind may count the usual lines straight into `out`, without queueing them.
  virtual void PutBytesCoded(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest);
  // Counting mode: the queued lines appended to `out` as PutBytesCoded appends them.
  void DrainCoded(LineCode& out, std::uint32_t* widest);
  // Moves the oldest queued line into `out` (whatever out held before is dropped, though the
  // room of its runs may be kept for later lines); false when the queue is empty.
  bool TakeLine(LineRecord& out);

  std::uint16_t GetIndex() const { return index_; }
  const CellColors& DefaultColors() const { return defaults_; }
  const ParserOptions& Options() const { return options_; }
  std::uint16_t MaxLineLength() const { return maxLineLength_; }
  bool WordWrap() const { return wordWrap_; }
  std::uint32_t TabSize() const { return tabSize_; }

  // Storing mode only: closes the open colour run into the current line and opens a new one
  // with the given colours at the next character.
  void SetColors(const CellColors& colors);

 protected:
  bool WordPending() const { return wordLength_ > 0; }

  // PutBytesCoded for a kind that codes the usual lines itself: code(data, count) codes whole
  // lines from the front of data straight into `out` where it can (the bytes it covered; 0 when
  // it cannot start here), the line it stopped at (or the rest of a line begun before) goes to
  // countLine(data, n) up to its line feed, and so on.
  template <typename Code, typename Count>
  void PutBytesCodedBy(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest, Code code,
                       Count countLine) {
    DrainCoded(out, widest);
    while (count > 0) {
      const std::size_t coded = code(data, count);
      data += coded;
      count -= coded;
      if (count == 0) break;
      const void* lf = std::memchr(data, 10, count);
      const std::size_t n = lf ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - data) + 1 : count;
      countLine(data, n);
      DrainCoded(out, widest);
      data += n;
      count -= n;
    }
  }

  // Clears the kind-specific decoding state (Reset calls it).
  virtual void ResetDecoder() {}
  // End of the data: produces what the decoder still holds (Flush calls it first).
  virtual void FinishDecoder() {}
  // The kind's carry bits for the line that starts after a full one; wordCarried: the pending
  // word moves to the new line (which then starts where that word's bytes start).
  virtual std::uint16_t CaptureCarry(bool /*wordCarried*/) const { return 0; }
  // Takes over the kind's carry bits after Reset (Restart calls it).
  virtual void RestoreCarry(std::uint16_t /*carry*/) {}
  // Word wrap: EmitPair placed the pending word first, so a new word starts with the bytes
  // consumed since the last character.
  virtual void PairStartsWord() {}
  // For RestoreCarry: the colours of the open run, which is still empty, so that the restarted
  // line's runs are those of the full parse (storing mode only).
  void SetStartColors(const CellColors& colors) { run_.colors = colors; }

  // Produces the character in current_.
  void Emit();
  // Produces a character two cells wide as the units first and second (a surrogate pair, or a
  // character and kWideFiller), never split between two display lines unless a line holds
  // fewer than two characters.
  void EmitPair(std::uint16_t first, std::uint16_t second);
  // The last character of the display line being built (its pending word included); -1 when
  // it has none yet.
  std::int32_t LastLineChar() const {
    if (wordLength_ > 0) return wordLast_;
    return lineLength_ > 0 ? static_cast<std::uint16_t>(lineLast_) : -1;
  }
  // Replaces that character (LastLineChar must be >= 0); the bytes consumed since it was
  // produced become its bytes.
  void ReplaceLastLineChar(std::uint16_t c);
  // Storing mode: adds a character of no width to the marks of the last character of the line
  // (LastLineChar must be >= 0; both cells of a two-cell character are one), unless that one
  // holds kCellMarkUnits units of marks already. The bytes stay with the next character, as
  // for a mark that is not shown; counting mode does nothing.
  void AddMarkToLastLineChar(char32_t mark);
  // Places the pending word on the line (on a new line when it does not fit).
  void FlushWord();
  // Emits the spaces of a tab at the current column.
  void ExpandTab();
  // Queues the current line and starts the next one with the given continued flag.
  void EndLine(std::uint8_t nextContinued);

  // Fast paths for counting mode, each doing exactly what Emit would do for the same
  // characters. Without word wrap the line is never full at rest; with it the pending word is
  // never full at rest.
  //
  // Plain mode: appends `count` ordinary characters (none a line feed) whose values are
  // `chars`, ending full lines on the way.
  void CountRun(const std::uint8_t* chars, std::size_t count) {
    if (count < maxLineLength_ - lineLength_) {
      lineBytes_ += currentBytes_ + count;
      currentBytes_ = 0;
      lineLength_ += static_cast<std::uint32_t>(count);
      lineLast_ = chars[count - 1];
      current_ = chars[count - 1];
    } else {
      CountLongRun(chars, count);
    }
  }
  // Storing mode without word wrap: appends `count` ordinary characters (no line feeds, tabs or
  // bytes that produce nothing) whose values are `chars`, as Emit would one by one, ending full
  // lines on the way.
  void StoreRun(const std::uint8_t* chars, std::size_t count) {
    while (count > 0) {
      const auto take = static_cast<std::uint32_t>(std::min<std::size_t>(count, maxLineLength_ - lineLength_));
      std::copy_n(chars, take, text_.data() + lineLength_);
      lineBytes_ += currentBytes_ + take;
      currentBytes_ = 0;
      lineLength_ += take;
      run_.length += static_cast<std::int32_t>(take);
      chars += take;
      count -= take;
      lineLast_ = chars[-1];
      current_ = chars[-1];
      if (lineLength_ == maxLineLength_) EndLine(1);
    }
  }
  // Word-wrap counting mode: appends `count` characters that are no word breaks to the pending
  // word, placing it whenever it reaches the maximum length.
  void CountWordRun(const std::uint8_t* chars, std::size_t count) {
    while (count > 0) {
      const auto take = static_cast<std::uint32_t>(std::min<std::size_t>(count, maxLineLength_ - wordLength_));
      wordLength_ += take;
      wordBytes_ += currentBytes_ + take;
      currentBytes_ = 0;
      chars += take;
      count -= take;
      wordLast_ = chars[-1];
      current_ = chars[-1];
      if (wordLength_ == maxLineLength_) FlushWord();
    }
  }
  // Word-wrap counting mode: a space; it ends the pending word, which is then placed.
  void CountSpace() {
    // The pending word is never full at rest, so the space always joins it.
    current_ = 32;
    ++wordLength_;
    wordBytes_ += currentBytes_;
    currentBytes_ = 0;
    wordLast_ = 32;
    if (lineLength_ + wordLength_ > maxLineLength_) EndCountedLine(1);
    lineLength_ += wordLength_;
    lineBytes_ += wordBytes_;
    lineLast_ = 32;
    wordLength_ = wordBytes_ = 0;
    if (lineLength_ == maxLineLength_) EndCountedLine(1);
  }
  // Plain mode: a line feed; it ends the line.
  void CountLineFeed() {
    current_ = 10;
    lineBytes_ += currentBytes_;
    currentBytes_ = 0;
    ++lineLength_;
    lineLast_ = 10;
    EndCountedLine(0);
  }
  // Plain mode: no line is pending and none queued, as right after a line feed (which leaves
  // the same state whatever came before it).
  bool AtPlainLineStart() const {
    return lineBytes_ == 0 && lineLength_ == 0 && currentBytes_ == 0 && lineContinued_ == 0 && lineCarry_ == 0 &&
           !shortTab_ && !cuttingTab_ && head_ == tail_;
  }
  // Plain mode, from AtPlainLineStart: whole lines, each ended by its line feed, were counted
  // outside the queue; the state the last line feed leaves.
  void PlainLinesCounted() {
    current_ = 10;
    lineFinished_ = true;
    lineLast_ = -1;
  }
  // Plain mode: the column the next character takes.
  std::uint32_t PlainColumn() const { return lineLength_; }
  // Plain mode: the rest of the line, `bytes` bytes (not yet counted) that end with its line
  // feed and produce `cells` characters before it; the line ends shorter than the maximum
  // length (PlainColumn() + cells < MaxLineLength()).
  void CountLineEnd(std::uint64_t bytes, std::uint32_t cells) {
    current_ = 10;
    lineBytes_ += currentBytes_ + bytes;
    currentBytes_ = 0;
    lineLength_ += cells + 1;
    lineLast_ = 10;
    EndCountedLine(0);
  }
  // Plain mode: a tab; spaces to the next tab stop, cut at the end of the line.
  void CountTab() {
    const std::uint32_t room = maxLineLength_ - lineLength_;
    const std::uint32_t n = std::min(tabSize_ - lineLength_ % tabSize_, room);
    current_ = 32;
    lineBytes_ += currentBytes_;
    currentBytes_ = 0;
    lineLength_ += n;
    lineLast_ = 32;
    if (n == room) EndCountedLine(1);
  }

  std::uint16_t current_ = 0xFFFF;   // the character being produced
  std::uint64_t currentBytes_ = 0;   // bytes consumed since the last character was produced

 private:
  std::unique_ptr<LineRecord> TakeOldest();
  void CountLongRun(const std::uint8_t* chars, std::size_t count);
  // Counting mode: queues the current line (no text, no runs) and starts the next one; a
  // continued one gets the kind's carry, as EndLine gives it (the colours at the wrap).
  void EndCountedLine(std::uint8_t nextContinued) {
    LineRecord& slot = tail_ < slots_.size() ? slots_[tail_] : GrowSlots();
    slot.byteLength = lineBytes_;
    slot.length = lineLength_;
    slot.continued = lineContinued_;
    slot.lastChar = lineLast_;
    slot.carry = lineCarry_;
    ++tail_;
    lineFinished_ = true;
    lineBytes_ = lineLength_ = 0;
    lineContinued_ = nextContinued;
    lineLast_ = -1;
    lineCarry_ = nextContinued ? CaptureCarry(wordLength_ > 0) : 0;
  }
  void QueueLine();
  // The slot at tail_, after making room for it.
  LineRecord& GrowSlots();

  const ParserOptions options_;
  const std::uint16_t maxLineLength_;
  const bool wordWrap_;
  const std::uint32_t tabSize_;
  const std::uint16_t index_;
  const CellColors defaults_;
  bool counting_ = false;

  ColorRun run_;                        // the open colour run (storing mode)

  // The pending word in word-wrap mode. Its characters are kept in storing mode only.
  std::vector<std::uint16_t> word_;     // maxLineLength units in storing mode
  std::uint64_t wordBytes_ = 0;
  std::uint32_t wordLength_ = 0;
  std::uint16_t wordLast_ = 0xFFFF;

  // The line being built. Its text goes into text_ (maxLineLength + 1 units, storing mode); the
  // queued record gets a copy of exactly length + 1 units.
  std::vector<std::uint16_t> text_;
  std::vector<ColorRun> lineRuns_;
  // The marks of the line being built and of the pending word, indexed as the colour runs are
  // (the word's characters follow the line's).
  std::vector<CellMarks> lineMarks_;
  std::uint64_t lineBytes_ = 0;
  std::uint32_t lineLength_ = 0;
  std::uint8_t lineContinued_ = 0;
  std::int16_t lineLast_ = -1;
  bool lineFinished_ = false;          // a line was queued since Reset
  std::uint64_t trailingBytes_ = 0;    // see TakeTrailingBytes
  std::uint16_t lineCarry_ = 0;  // the carry of the line being built
  // Restart: the first tab expands to one space (see kCarryShortTab). cuttingTab_: a tab that
  // starts at or past the wrap column is being expanded.
  bool shortTab_ = false;
  bool cuttingTab_ = false;
  bool splittingPair_ = false;  // EmitPair is ending a line between the two halves

  // Finished lines: slots_[head_, tail_) oldest first. Slots outside that range are spare
  // records kept for reuse, so that a queue that is drained regularly stops allocating.
  std::vector<LineRecord> slots_;
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
};

}  // namespace orvane::engine
