#include "engine/utf8_parser.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/byte_scan.h"
#include "engine/line_coding.h"
#include "engine/unicode_width.h"

namespace orvane::engine {

namespace {

constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>(r) | static_cast<ColorRef>(g) << 8 | static_cast<ColorRef>(b) << 16;
}

constexpr std::array<ColorRef, 16> kTerminalColors = {
    Rgb(0, 0, 0),       Rgb(205, 0, 0),     Rgb(0, 205, 0),   Rgb(205, 205, 0),
    Rgb(0, 0, 238),     Rgb(205, 0, 205),   Rgb(0, 205, 205), Rgb(229, 229, 229),
    Rgb(127, 127, 127), Rgb(255, 0, 0),     Rgb(0, 255, 0),   Rgb(255, 255, 0),
    Rgb(92, 92, 255),   Rgb(255, 0, 255),   Rgb(0, 255, 255), Rgb(255, 255, 255),
};

constexpr std::uint8_t kEsc = 0x1B;

}  // namespace

ColorRef Utf8Parser::PaletteColor(int index) {
  if (index < 0 || index > 255) return 0;
  if (index < 16) return kTerminalColors[static_cast<std::size_t>(index)];
  if (index < 232) {
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    const int n = index - 16;
    return Rgb(kLevels[n / 36], kLevels[n / 6 % 6], kLevels[n % 6]);
  }
  const int grey = 8 + 10 * (index - 232);
  return Rgb(grey, grey, grey);
}

Utf8Parser::Utf8Parser(const ParserOptions& options, std::uint16_t index) : LineParser(options, index) {}

std::unique_ptr<LineParser> Utf8Parser::Clone() const {
  return std::make_unique<Utf8Parser>(Options(), GetIndex());
}

void Utf8Parser::ResetDecoder() {
  pendingCount_ = needed_ = 0;
  escape_ = Escape::kNone;
  pen_ = Pen{};
  wordStartCarry_ = 0;
}

void Utf8Parser::FinishDecoder() {
  if (pendingCount_ == 0) return;
  // The bytes of the cut sequence are the last ones consumed: all but the first come after it.
  currentBytes_ -= pendingCount_ - 1;
  ShowPendingAsLatin1();
}

// ---- colours --------------------------------------------------------------------------------

CellColors Utf8Parser::Effective(const Pen& pen) const {
  const CellColors& d = DefaultColors();
  auto resolve = [](std::uint16_t code, ColorRef rgb, ColorRef fallback) {
    if (code == 0) return fallback;
    return code == kRgb ? rgb : PaletteColor(code - 1);
  };
  CellColors c{resolve(pen.fg, pen.fgRgb, d.foreground), resolve(pen.bg, pen.bgRgb, d.background), d.attribute};
  if (pen.bold) c.foreground = BrightColor(c.foreground);
  if (pen.reverse) std::swap(c.foreground, c.background);
  if (pen.underline) c.attribute = (c.attribute & ~0xFFu) | 1u;
  return c;
}

void Utf8Parser::SetPen(const Pen& pen) {
  if (IsCounting()) {  // no runs are recorded
    pen_ = pen;
    return;
  }
  const CellColors before = Effective(pen_);
  pen_ = pen;
  const CellColors after = Effective(pen_);
  if (!(after == before)) SetColors(after);
}

std::uint16_t Utf8Parser::Carry() const {
  if (pen_.fg > 16 || pen_.bg > 16) return kCarryUnknown;
  return static_cast<std::uint16_t>(pen_.fg << 1 | pen_.bg << 6 | pen_.bold << 11 | pen_.underline << 12 |
                                    pen_.reverse << 13);
}

void Utf8Parser::RestoreCarry(std::uint16_t carry) {
  pen_.fg = (carry >> 1) & 31;
  pen_.bg = (carry >> 6) & 31;
  pen_.bold = (carry >> 11) & 1;
  pen_.underline = (carry >> 12) & 1;
  pen_.reverse = (carry >> 13) & 1;
  SetStartColors(Effective(pen_));
  wordStartCarry_ = carry & ~kCarryShortTab;
}

void Utf8Parser::Sgr() {
  const std::size_t n = std::min<std::size_t>(paramCount_, kMaxParams);
  Pen p = pen_;
  if (n == 0) p = Pen{};
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint16_t v = params_[i];
    if (v == 0) {
      p = Pen{};
    } else if (v == 1) {
      p.bold = true;
    } else if (v == 22) {
      p.bold = false;
    } else if (v == 4 || v == 24) {
      p.underline = v == 4;
    } else if (v == 7 || v == 27) {
      p.reverse = v == 7;
    } else if (v >= 30 && v <= 37) {
      p.fg = static_cast<std::uint16_t>(v - 30 + 1);
    } else if (v >= 90 && v <= 97) {
      p.fg = static_cast<std::uint16_t>(v - 90 + 9);
    } else if (v == 39) {
      p.fg = 0;
    } else if (v >= 40 && v <= 47) {
      p.bg = static_cast<std::uint16_t>(v - 40 + 1);
    } else if (v >= 100 && v <= 107) {
      p.bg = static_cast<std::uint16_t>(v - 100 + 9);
    } else if (v == 49) {
      p.bg = 0;
    } else if (v == 38 || v == 48) {
      std::uint16_t& code = v == 38 ? p.fg : p.bg;
      ColorRef& rgb = v == 38 ? p.fgRgb : p.bgRgb;
      if (i + 2 < n && params_[i + 1] == 5) {
        if (params_[i + 2] <= 255) code = static_cast<std::uint16_t>(params_[i + 2] + 1);
        i += 2;
      } else if (i + 4 < n && params_[i + 1] == 2) {
        auto channel = [&](std::size_t k) { return std::min<int>(params_[k], 255); };
        code = kRgb;
        rgb = Rgb(channel(i + 2), channel(i + 3), channel(i + 4));
        i += 4;
      } else {
        break;  // an extended colour without its values: the rest is not understood
      }
    }
  }
  if (p.fg != kRgb) p.fgRgb = 0;  // so that equal pens compare equal
  if (p.bg != kRgb) p.bgRgb = 0;
  SetPen(p);
}

// ---- escapes --------------------------------------------------------------------------------

void Utf8Parser::HandleEscape(std::uint8_t byte) {
  switch (escape_) {
    case Escape::kNone:
      break;
    case Escape::kEsc:
      if (byte == '[') {
        escape_ = Escape::kCsi;
        params_.fill(0);
        paramCount_ = 0;
        csiPrivate_ = false;
      } else if (byte == ']') {
        escape_ = Escape::kOsc;
      } else if (byte >= 0x20 && byte <= 0x2F) {
        escape_ = Escape::kIntermediate;
      } else if (byte >= 0x30 && byte <= 0x7E) {
        escape_ = Escape::kNone;
      } else {
        escape_ = Escape::kNone;
        Handle(byte);
      }
      return;
    case Escape::kIntermediate:
      if (byte >= 0x20 && byte <= 0x2F) return;
      escape_ = Escape::kNone;
      if (byte < 0x30 || byte > 0x7E) Handle(byte);
      return;
    case Escape::kCsi:
      if (byte >= '0' && byte <= '9') {
        if (paramCount_ == 0) paramCount_ = 1;
        if (paramCount_ <= kMaxParams) {
          std::uint16_t& p = params_[paramCount_ - 1u];
          p = static_cast<std::uint16_t>(std::min(p * 10 + (byte - '0'), 0xFFFF));
        }
      } else if (byte == ';' || byte == ':') {
        if (paramCount_ == 0) paramCount_ = 1;
        if (paramCount_ <= kMaxParams) ++paramCount_;
      } else if (byte >= 0x20 && byte <= 0x3F) {
        csiPrivate_ = true;  // a private marker or an intermediate byte
      } else if (byte >= 0x40 && byte <= 0x7E) {
        escape_ = Escape::kNone;
        if (byte == 'm' && !csiPrivate_) Sgr();
      } else {
        escape_ = Escape::kNone;
        Handle(byte);
      }
      return;
    case Escape::kOsc:
      if (byte == 7) {
        escape_ = Escape::kNone;
      } else if (byte == kEsc) {
        escape_ = Escape::kOscEsc;
      } else if (byte == 10) {
        escape_ = Escape::kNone;
        Handle(byte);
      }
      return;
    case Escape::kOscEsc:
      if (byte == '\\') {
        escape_ = Escape::kNone;
      } else {
        escape_ = Escape::kEsc;  // that ESC ended the text and starts an escape of its own
        HandleEscape(byte);
      }
      return;
  }
}

// ---- characters -----------------------------------------------------------------------------

void Utf8Parser::Handle(std::uint8_t byte) {
  if (escape_ != Escape::kNone) {
    HandleEscape(byte);
  } else if (pendingCount_ > 0 || byte >= 0x80) {
    Decode(byte);
  } else if (byte == kEsc) {
    escape_ = Escape::kEsc;
  } else {
    Character(byte);
  }
}

void Utf8Parser::Decode(std::uint8_t byte) {
  if (pendingCount_ == 0) {
    const Utf8Lead lead = LeadOf(byte);
    if (lead.continuations == 0) {
      current_ = byte;  // a continuation byte on its own, or a byte that never starts one
      Emit();
      return;
    }
    needed_ = lead.continuations;
    nextLow_ = lead.low;
    nextHigh_ = lead.high;
    codePoint_ = lead.bits;
    pending_[0] = byte;
    pendingCount_ = 1;
    return;
  }
  if (byte < nextLow_ || byte > nextHigh_) {
    // This byte is counted last; the pending ones before it.
    currentBytes_ -= pendingCount_;
    ShowPendingAsLatin1();
    ++currentBytes_;
    Feed(byte);
    return;
  }
  codePoint_ = codePoint_ << 6 | (byte & 0x3F);
  nextLow_ = 0x80;
  nextHigh_ = 0xBF;
  if (--needed_ > 0) {
    pending_[pendingCount_++] = byte;
    return;
  }
  if (codePoint_ == kWideFiller) {
    pending_[pendingCount_++] = byte;
    currentBytes_ -= pendingCount_ - 1;
    ShowPendingAsLatin1();
    return;
  }
  pendingCount_ = 0;
  Character(codePoint_);
}

// currentBytes_ holds the bytes up to and including the first pending one.
void Utf8Parser::ShowPendingAsLatin1() {
  const std::array<std::uint8_t, 3> bytes = pending_;
  const std::uint8_t count = pendingCount_;
  pendingCount_ = needed_ = 0;
  current_ = bytes[0];
  Emit();
  for (std::uint8_t i = 1; i < count; ++i) {
    ++currentBytes_;
    Feed(bytes[i]);
  }
}

void Utf8Parser::Character(char32_t cp) {
  switch (cp) {
    case 0:
    case 13:
      current_ = static_cast<std::uint16_t>(cp);  // produces nothing; counted with the next character
      return;
    case 9:
      ExpandTab();
      return;
    case 10:
      if (!(pen_ == Pen{})) SetPen(Pen{});
      current_ = 10;
      Emit();
      return;
    default:
      break;
  }
  if (IsZeroWidthCodePoint(cp)) {
    // No cell of its own: composed with the character before it, or drawn over that one.
    const std::int32_t last = LastLineChar();
    if (last < 0) return;  // nothing to draw it over
    if (const std::uint16_t composed = ComposeMark(static_cast<std::uint16_t>(last), cp))
      ReplaceLastLineChar(composed);
    else if (IsVisibleMark(cp))
      AddMarkToLastLineChar(cp);
    return;
  }
  if (cp >= 0x10000) {
    const char32_t v = cp - 0x10000;
    EmitPair(static_cast<std::uint16_t>(0xD800 + (v >> 10)), static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
  } else if (IsWideCodePoint(cp)) {
    EmitPair(static_cast<std::uint16_t>(cp), kWideFiller);
  } else {
    current_ = static_cast<std::uint16_t>(cp);
    Emit();
  }
}

// ---- bulk feeding ---------------------------------------------------------------------------


void Utf8Parser::NoCharacterBlock(const std::uint8_t* block) {
  if (!Neutral()) {
    for (int i = 0; i < 64; ++i) {
      ++currentBytes_;
      Feed(block[i]);
    }
    return;
  }
  NoteWordStart();
  currentBytes_ += 64;
  current_ = block[63];
}

std::size_t Utf8Parser::WholeSequence(const std::uint8_t* p, std::size_t available, char32_t* cp) {
  const Utf8Lead lead = LeadOf(p[0]);
  const std::size_t n = std::size_t{lead.continuations} + 1;
  if (lead.continuations == 0 || available < n) return 0;
  if (p[1] < lead.low || p[1] > lead.high) return 0;
  char32_t v = lead.bits;
  for (std::size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    v = v << 6 | (p[i] & 0x3F);
  }
  if (v == kWideFiller) return 0;
  *cp = v;
  return n;
}

const std::uint8_t* Utf8Parser::SkipEscape(const std::uint8_t* p, const std::uint8_t* end) {
  while (p != end) {
    const std::uint8_t b = *p;
    if (b == '[') {  // CSI: parameters and intermediates, then the final byte
      for (++p; p != end && *p >= 0x20 && *p <= 0x3F; ++p) {
      }
      if (p == end) return nullptr;
      return *p >= 0x40 && *p <= 0x7E ? p + 1 : p;
    }
    if (b == ']') {  // OSC: up to BEL or ESC \; a line feed ends it too
      for (++p; p != end && *p != 7 && *p != 10 && *p != kEsc; ++p) {
      }
      if (p == end) return nullptr;
      if (*p == 7) return p + 1;
      if (*p == 10) return p;
      ++p;  // an ESC: with \ it ends the text, else it starts an escape of its own
      if (p != end && *p == '\\') return p + 1;
      continue;
    }
    if (b >= 0x20 && b <= 0x2F) {  // intermediates, then the final byte
      for (++p; p != end && *p >= 0x20 && *p <= 0x2F; ++p) {
      }
      if (p == end) return nullptr;
      return *p >= 0x30 && *p <= 0x7E ? p + 1 : p;
    }
    return b >= 0x30 && b <= 0x7E ? p + 1 : p;
  }
  return nullptr;
}

const std::uint8_t* Utf8Parser::CountWholeLines(const std::uint8_t* p, const std::uint8_t* const end) {
  const std::int64_t width = MaxLineLength();
  const std::int64_t tab = TabSize();
  const std::uint8_t* line = p;          // the first byte of the line being counted
  std::int64_t adjust = PlainColumn();   // the column at a character boundary q: q - line + adjust
  const std::uint8_t* next = p;          // the first byte not consumed yet
  std::size_t size = 0;
  for (const std::uint8_t* block = p; block < end; block += size) {
    size = static_cast<std::size_t>(std::min<std::ptrdiff_t>(64, end - block));
    std::uint64_t mask;
    if (size == 64) {
      mask = ControlOrHighMask(block);
    } else {
      std::uint8_t padded[64];
      std::memset(padded, ' ', sizeof padded);
      std::memcpy(padded, block, size);
      mask = ControlOrHighMask(padded) & ((std::uint64_t{1} << size) - 1);
    }
    auto skipConsumed = [&] {
      const std::ptrdiff_t skip = next - block;
      if (skip > 0) mask &= skip >= 64 ? 0 : ~std::uint64_t{0} << skip;
    };
    skipConsumed();
    while (mask != 0) {
      const std::uint8_t* q = block + __builtin_ctzll(mask);
      mask &= mask - 1;
      const std::uint8_t b = *q;
      std::ptrdiff_t length = 1;  // the bytes this stop consumes
      if (b >= 0x80) {
        // Decoded in line for the common valid forms: two bytes; three with no overlong form,
        // no surrogate and not the filler's encoding (what LeadOf's ranges exclude).
        std::int64_t cells = 1;  // a byte that starts no valid sequence: its Latin-1 character
        if (b <= 0xDF) {
          if (b >= 0xC2 && end - q >= 2 && (q[1] & 0xC0) == 0x80) {
            cells = CellsOf(char32_t{b & 0x1Fu} << 6 | (q[1] & 0x3Fu));
            length = 2;
          }
        } else if (b <= 0xEF) {
          // A run of valid three-byte characters (CJK text) is taken here at once.
          const std::uint8_t* r = q;
          cells = 0;
          while (end - r >= 3 && r[0] >= 0xE0 && r[0] <= 0xEF && (r[1] & 0xC0) == 0x80 && (r[2] & 0xC0) == 0x80) {
            const char32_t cp = char32_t{r[0] & 0x0Fu} << 12 | char32_t{r[1] & 0x3Fu} << 6 | (r[2] & 0x3Fu);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == kWideFiller) break;
            cells += CellsOf(cp);
            r += 3;
          }
          if (r == q) {
            cells = 1;
          } else {
            length = r - q;
          }
        } else {
          char32_t cp;
          if (const std::size_t n = WholeSequence(q, static_cast<std::size_t>(end - q), &cp)) {
            cells = CellsOf(cp);
            length = static_cast<std::ptrdiff_t>(n);
          }
        }
        adjust += cells - length;
      } else if (b == 10) {
        const std::int64_t column = q - line + adjust;
        if (column >= width) return line;
        pen_ = Pen{};  // what the line feed does; the line's own colours were not needed
        CountLineEnd(static_cast<std::uint64_t>(q + 1 - line), static_cast<std::uint32_t>(column - PlainColumn()));
        line = next = q + 1;
        adjust = 0;
        continue;
      } else if (b == 9) {
        const std::int64_t column = q - line + adjust;
        adjust += tab - column % tab - 1;
      } else if (b == 13) {
        adjust -= 1;
      } else if (b == 0) {
        return line;
      } else if (b == kEsc) {
        const std::uint8_t* after = SkipEscape(q + 1, end);
        if (after == nullptr) return line;
        length = after - q;
        adjust -= length;
      }  // any other control: one cell
      next = q + length;
      if (length > 1) skipConsumed();
    }
    if (block - line + 64 + adjust >= width) return line;  // a long line: it wraps
  }
  return line;
}

const std::uint8_t* Utf8Parser::Stop(const std::uint8_t* at, const std::uint8_t* end) {
  ++currentBytes_;
  const std::uint8_t b = *at;
  if (!Neutral()) {
    Feed(b);
    return at + 1;
  }
  if (b >= 0x80) {
    // A whole valid sequence at once: what feeding its bytes one by one would do.
    char32_t cp;
    if (const std::size_t n = WholeSequence(at, static_cast<std::size_t>(end - at), &cp)) {
      if (WordWrap() && currentBytes_ == 1 && !WordPending()) wordStartCarry_ = Carry();
      currentBytes_ += n - 1;
      Character(cp);
      return at + n;
    }
  } else if (b == kEsc) {
    // An escape's printable bytes never hand a byte back, so they are read here in one go.
    Feed(b);
    const std::uint8_t* p = at + 1;
    for (; p != end && escape_ != Escape::kNone && *p >= 0x20 && *p <= 0x7E; ++p) {
      ++currentBytes_;
      HandleEscape(*p);
    }
    return p;
  }
  Feed(b);
  return at + 1;
}

void Utf8Parser::PutBytes(const std::uint8_t* data, std::size_t count) {
  if (!IsCounting() && WordWrap()) {
    for (const std::uint8_t* p = data, *end = data + count; p != end; ++p) {
      ++currentBytes_;
      Feed(*p);
    }
    return;
  }
  if (!WordWrap() && IsCounting()) {
    CountLines(data, count);
    return;
  }
  const std::uint8_t* const end = data + count;
  auto stop = [this, end](const std::uint8_t* at) { return Stop(at, end); };
  auto nothing = [this](const std::uint8_t* block) { NoCharacterBlock(block); };
  if (!IsCounting()) {
    SplitAtStops<Utf8StopCandidates<27>, IsUtf8Stop>(
        data, count, [this](const std::uint8_t* p, std::size_t n) { Stretch(p, n, [this](auto q, auto k) { StoreRun(q, k); }); },
        stop, nothing);
  } else {
    SplitAtStops<Utf8StopCandidates<32>, IsUtf8WordStop>(
        data, count,
        [this](const std::uint8_t* p, std::size_t n) {
          Stretch(p, n, [this](auto q, auto k) {
            NoteWordStart();
            CountWordRun(q, k);
          });
        },
        stop, nothing);
  }
}

void Utf8Parser::CountLines(const std::uint8_t* data, std::size_t count) {
  const std::uint8_t* p = data;
  const std::uint8_t* const end = data + count;
  // Line feeds and tabs outside sequences are counted here, as the text parser counts them (a
  // line feed resets the colours, which counting only notes).
  auto stop = [this, end](const std::uint8_t* at) {
    if (Neutral() && (*at == 10 || *at == 9)) {
      ++currentBytes_;
      if (*at == 10) {
        pen_ = Pen{};
        CountLineFeed();
      } else {
        CountTab();
      }
      return at + 1;
    }
    return Stop(at, end);
  };
  while (p != end) {
    if (Neutral()) {
      p = CountWholeLines(p, end);
      if (p == end) break;
    }
    // The line from p goes the general way (after its line feed the state is neutral).
    const auto* lf = static_cast<const std::uint8_t*>(std::memchr(p, 10, static_cast<std::size_t>(end - p)));
    const std::uint8_t* until = lf != nullptr ? lf + 1 : end;
    SplitAtStops<Utf8StopCandidates<27>, IsUtf8Stop>(
        p, static_cast<std::size_t>(until - p),
        [this](const std::uint8_t* q, std::size_t n) { Stretch(q, n, [this](auto r, auto k) { CountRun(r, k); }); },
        stop, [this](const std::uint8_t* block) { NoCharacterBlock(block); });
    p = until;
  }
}

void Utf8Parser::PutBytesCoded(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest) {
  if (!IsCounting() || WordWrap()) return LineParser::PutBytesCoded(data, count, out, widest);
  PutBytesCodedBy(
      data, count, out, widest,
      [&](const std::uint8_t* p, std::size_t n) {
        return Neutral() && AtPlainLineStart() ? CodeLines(p, n, out, widest) : 0;
      },
      [&](const std::uint8_t* p, std::size_t n) { CountLines(p, n); });
}

std::size_t Utf8Parser::CodeLines(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest) {
#if defined(ORVANE_LINE_CODING_AVX2)
  if (HasWideLineMasks()) return CodeLinesWide(data, count, out, widest);
#endif
  return CodeLinesWith<LineFeedAndTabMasks>(data, count, out, widest);
}

// A byte takes at most one cell (a character of two or more bytes at most two), a tab at most
// the tab size: the bound line_coding.h relies on.
template <LineFeedsAndTabs (*Masks)(const std::uint8_t*)>
std::size_t Utf8Parser::CodeLinesWith(const std::uint8_t* data, std::size_t count, LineCode& out,
                                      std::uint32_t* widest) {
  const std::uint8_t* const end = data + count;
  const std::size_t coded = CodeUsualLines<Masks, true>(
      data, count, MaxLineLength(), TabSize(), out, widest,
      [&](const std::uint8_t* line, const std::uint8_t* p, LineCode::Word*& w, std::uint32_t& wide) {
        return CountOneLine(data, line, p, end, out, w, &wide);
      });
  if (coded != 0) PlainLinesCounted();
  return coded;
}

#if defined(ORVANE_LINE_CODING_AVX2)
// flatten inlines the coding loop and its masks here; the line counted whole stays a call.
__attribute__((target("avx2,popcnt"), flatten)) std::size_t Utf8Parser::CodeLinesWide(const std::uint8_t* data,
                                                                                     std::size_t count, LineCode& out,
                                                                                     std::uint32_t* widest) {
  return CodeLinesWith<LineFeedAndTabMasksWide>(data, count, out, widest);
}
#else
std::size_t Utf8Parser::CodeLinesWide(const std::uint8_t* data, std::size_t count, LineCode& out,
                                      std::uint32_t* widest) {
  return CodeLinesWith<LineFeedAndTabMasks>(data, count, out, widest);
}
#endif

__attribute__((noinline)) bool Utf8Parser::CountOneLine(const std::uint8_t* data, const std::uint8_t* line,
                                                        const std::uint8_t* p, const std::uint8_t* end, LineCode& out,
                                                        LineCode::Word*& w, std::uint32_t* wide) {
  out.End(w);
  // The state the coded lines' last line feed left.
  if (line != data) PlainLinesCounted();
  if (CountWholeLines(line, p + 1) != p + 1) return false;
  DrainCoded(out, wide);
  w = out.ExtendWords(static_cast<std::size_t>(end - (p + 1)));
  return true;
}

}  // namespace orvane::engine
