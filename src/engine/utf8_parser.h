// The parser for UTF-8 text, with the colour escapes terminals understand.
//
// Characters: UTF-8 is decoded into UTF-16 units laid out in cells (engine/unicode_width.h):
// wide characters take two units, marks compose with the character before them or take no
// cell (a mark without a precomposed form goes into the line's marks, drawn over the cell of
// the character before it; joiners, format characters and variation selectors are not kept). Bytes that are not valid UTF-8 (overlong forms, surrogates, code points past U+10FFFF,
// stray continuation bytes, a sequence cut short by another byte or by the end of the data) are
// shown one by one as their Latin-1 characters; so is the encoding of kWideFiller. Tabs are
// expanded, carriage returns, NUL bytes and the byte-order mark (U+FEFF, anywhere) produce
// nothing.
//
// Escapes: ESC [ ... final byte (CSI), ESC ] ... BEL or ESC \ (OSC) and the other ESC sequences
// produce nothing. The CSI sequence ending in m (SGR) sets the colours: 30..37, 90..97 and
// 40..47, 100..107 (the 16 colours), 38;5;n and 48;5;n (256 colours), 38;2;r;g;b and 48;2;r;g;b
// (24-bit), 39 and 49 (default), 1 bold (the foreground brightened) and 22, 4 underline and
// 24, 7 reverse and 27, 0 or nothing (reset). A sequence broken by a control byte, an ESC or a
// byte above 0x7F ends there; that byte is then handled as usual. A line feed ends every
// sequence and resets the colours, so that any line parses the same whether the parse started
// at it or above it.
#pragma once
#include <array>

#include "engine/byte_scan.h"
#include "engine/line_code.h"
#include "engine/line_parser.h"

namespace orvane::engine {

class Utf8Parser final : public LineParser {
 public:
  // Entry 0..255 of the terminal palette: 16 colours, the 6×6×6 cube, 24 greys.
  static ColorRef PaletteColor(int index);

  Utf8Parser(const ParserOptions& options, std::uint16_t index);

  bool IsWide() const override { return true; }
  std::unique_ptr<LineParser> Clone() const override;
  void PutByteRaw(std::uint8_t byte) override { Feed(byte); }
  // Runs of printable ASCII between the bytes that matter (controls, ESC, bytes above 0x7F)
  // are counted or stored in bulk, as the text parser does.
  void PutBytes(const std::uint8_t* data, std::size_t count) override;
  // Counting mode without word wrap: the usual line (ended by its line feed, shorter than the
  // maximum length, no NUL byte) goes straight into `out` from where its line feed falls; a
  // line that may be the widest is counted by CountWholeLines, the first line that is not usual
  // (and the rest of a line begun before) by CountLines.
  void PutBytesCoded(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest) override;
  bool CarriesState() const override { return true; }
  // A line feed ends every escape and cut sequence and resets the colours: without word wrap
  // nothing else crosses it.
  bool RestartsAfterLineFeed() const override { return !WordWrap(); }
  bool KeepsMarks() const override { return true; }

 protected:
  void ResetDecoder() override;
  void FinishDecoder() override;
  // A display line never starts inside a UTF-8 sequence or an escape (lines end where a
  // character is produced, and that happens only outside them), so the carry is the colour
  // state: see Carry().
  std::uint16_t CaptureCarry(bool wordCarried) const override {
    return wordCarried ? wordStartCarry_ : Carry();
  }
  void RestoreCarry(std::uint16_t carry) override;
  // The colours there are those now: the escapes among those bytes set what they set again.
  void PairStartsWord() override { wordStartCarry_ = Carry(); }

 private:
  enum class Escape : std::uint8_t {
    kNone,          // text
    kEsc,           // after ESC
    kIntermediate,  // ESC followed by bytes 0x20..0x2F
    kCsi,           // ESC [ parameters
    kOsc,           // ESC ] text
    kOscEsc,        // ESC inside an OSC (ESC \ ends it)
  };
  // A colour as the escapes name it: 0 the default, 1..256 palette entry n - 1, kRgb the
  // 24-bit value beside it.
  static constexpr std::uint16_t kRgb = 0xFFFF;
  struct Pen {
    std::uint16_t fg = 0, bg = 0;
    ColorRef fgRgb = 0, bgRgb = 0;
    bool bold = false, underline = false, reverse = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  static constexpr std::size_t kMaxParams = 16;

  bool Neutral() const { return escape_ == Escape::kNone && pendingCount_ == 0; }
  // Notes the colours where a word's bytes start (word wrap only; see CaptureCarry), then
  // handles the byte.
  void Feed(std::uint8_t byte) {
    if (WordWrap() && currentBytes_ == 1 && !WordPending()) wordStartCarry_ = Carry();
    Handle(byte);
  }
  void Handle(std::uint8_t byte);
  void HandleEscape(std::uint8_t byte);
  void Decode(std::uint8_t byte);
  // The pending bytes are not the start of a valid sequence: the first is shown as its Latin-1
  // character, the others are handled again from the start state.
  void ShowPendingAsLatin1();
  void Character(char32_t cp);
  void Csi(std::uint8_t final);
  void Sgr();
  void SetPen(const Pen& pen);
  CellColors Effective(const Pen& pen) const;
  // bits 1..5 foreground, 6..10 background (0 default, 1..16 the 16 colours), 11 bold, 12
  // underline, 13 reverse; kCarryUnknown when a colour is outside the 16.
  std::uint16_t Carry() const;
  // Storing mode, word wrap: the bulk paths skip Feed, so they note a word's start here.
  void NoteWordStart() {
    if (WordWrap() && currentBytes_ == 0 && !WordPending()) wordStartCarry_ = Carry();
  }
  // A run of printable ASCII: byte by byte while inside a sequence or an escape (where those
  // bytes are no text yet), then the rest in bulk.
  template <typename Bulk>
  void Stretch(const std::uint8_t* p, std::size_t n, Bulk bulk) {
    while (n > 0 && !Neutral()) {
      ++currentBytes_;
      Feed(*p++);
      --n;
    }
    if (n > 0) bulk(p, n);
  }
  void NoCharacterBlock(const std::uint8_t* block);
  // A byte the bulk paths stop at (counted here); returns the first byte not consumed: a valid
  // sequence or an escape that lies whole before end is taken at once.
  const std::uint8_t* Stop(const std::uint8_t* at, const std::uint8_t* end);
  // Counting without word wrap (the scanner's path): the lines that start with no sequence or
  // escape open are counted by CountWholeLines, the others go through SplitAtStops.
  void CountLines(const std::uint8_t* data, std::size_t count);
  // Counts the lines from p on (the decoder neutral there) that end with a line feed before
  // end and stay shorter than the maximum length, in one pass; returns the first byte of the
  // first line it cannot count that way (end when none): one that reaches that length, holds
  // a NUL byte (zero-filled regions are skipped in blocks elsewhere) or is cut by end.
  const std::uint8_t* CountWholeLines(const std::uint8_t* p, const std::uint8_t* end);
  // From a line start with the decoder neutral: the whole usual lines at the front of data into
  // `out`; the bytes they cover (line_coding.h). CodeLinesWide: with 32-byte vectors.
  std::size_t CodeLines(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest);
  template <LineFeedsAndTabs (*Masks)(const std::uint8_t*)>
  std::size_t CodeLinesWith(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest);
  std::size_t CodeLinesWide(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest);
  // The line [line, p] (p its line feed) that may be the widest, after the lines coded from
  // `data` on, counted by CountWholeLines into `out` at w (w then where the next word goes,
  // with room up to end). False, with nothing counted, when it is not a usual line.
  bool CountOneLine(const std::uint8_t* data, const std::uint8_t* line, const std::uint8_t* p,
                    const std::uint8_t* end, LineCode& out, LineCode::Word*& w, std::uint32_t* wide);
  // After an ESC at p - 1: the first byte that is not part of the escape (handled as usual
  // then), null when the data ends inside it.
  static const std::uint8_t* SkipEscape(const std::uint8_t* p, const std::uint8_t* end);
  // The length of the valid UTF-8 sequence at p (its code point in *cp), 0 when the bytes
  // available hold none (or the filler's encoding, which is shown as bytes).
  static std::size_t WholeSequence(const std::uint8_t* p, std::size_t available, char32_t* cp);

  // UTF-8 decoding: the bytes of an unfinished sequence and what the next one must be.
  std::array<std::uint8_t, 3> pending_{};
  std::uint8_t pendingCount_ = 0;
  std::uint8_t needed_ = 0;      // continuation bytes still expected
  std::uint8_t nextLow_ = 0x80;  // range of the next continuation byte
  std::uint8_t nextHigh_ = 0xBF;
  char32_t codePoint_ = 0;

  Escape escape_ = Escape::kNone;
  std::array<std::uint16_t, kMaxParams> params_{};
  std::uint8_t paramCount_ = 0;  // parameters seen (the one being read included)
  bool csiPrivate_ = false;      // a private marker or an intermediate byte: not SGR

  Pen pen_;
  std::uint16_t wordStartCarry_ = 0;
};

}  // namespace orvane::engine
