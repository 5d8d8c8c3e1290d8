/*
 * Decodes chat-log bytes one at a time through a small state machine. Feed passes each byte to
 * Handle, which either handles it as text in HandleText or advances through a colour code until
 * EndCode. Text bytes become characters through Emit, and formatting changes open colour runs
 * through SetColors. Carry and RestoreCarry pack the formatting in force into 16 bits, so that a
 * continued line can resume from it.
 */
#include "engine/mirc_parser.h"

#include <utility>

namespace orvane::engine {

namespace {

constexpr std::array<ColorRef, 16> kPalette = {
    0xFFFFFF, 0x000000, 0x7F0000, 0x009300, 0x0000FF, 0x00007F, 0x9C009C, 0x007FFC,
    0x00FFFF, 0x00FC00, 0x939300, 0xFFFF00, 0xFC0000, 0xFF00FF, 0x7F7F7F, 0xD2D2D2,
};

bool IsDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }

}  // namespace

// Two-digit codes can reach 99; any number outside 0..15 gives 0x000000.
ColorRef MircParser::PaletteColor(std::int32_t number) {
  return number >= 0 && number < 16 ? kPalette[static_cast<std::size_t>(number)] : 0x000000;
}

MircParser::MircParser(const ParserOptions& options, std::uint16_t index)
    : LineParser(options, index), colors_(DefaultColors()) {}

// Only the options and index are passed on; the new parser starts in its initial decoding state.
std::unique_ptr<LineParser> MircParser::Clone() const {
  return std::make_unique<MircParser>(Options(), GetIndex());
}

void MircParser::ResetDecoder() {
  colors_ = DefaultColors();
  state_ = kText;
  bold_ = colorActive_ = reverse_ = underline_ = false;
  codeColors_ = false;
  wordStartCarry_ = 0;
}

namespace {
// Carry bits: 1..5 foreground, 6..10 background (palette number, 16 for the default colour),
// 11 bold, 12 reverse, 13 underline, 14 code colours.
constexpr std::uint16_t kDefaultNumber = 16;
// The fallback is tested first, so a default colour that also appears in the palette is stored as
// 16 and restored as the default.
std::uint16_t ColorNumber(ColorRef c, ColorRef fallback) {
  if (c == fallback) return kDefaultNumber;
  for (std::uint16_t i = 0; i < kPalette.size(); ++i)
    if (kPalette[i] == c) return i;
  return kDefaultNumber;  // not reached: colors_ only holds defaults and palette colours
}
// Five bits are read back, so 16..31 all give the fallback.
ColorRef NumberColor(std::uint16_t n, ColorRef fallback) { return n >= 16 ? fallback : kPalette[n]; }
}  // namespace

// Bit 0 is left free. For example, foreground palette 4, default background and bold give 4<<1 +
// 16<<6 + 1<<11 = 8 + 1024 + 2048 = 3080.
std::uint16_t MircParser::Carry() const {
  const CellColors& d = DefaultColors();
  return static_cast<std::uint16_t>(ColorNumber(colors_.foreground, d.foreground) << 1 |
                                    ColorNumber(colors_.background, d.background) << 6 | bold_ << 11 |
                                    reverse_ << 12 | underline_ << 13 | codeColors_ << 14);
}

// The start run is opened in the raw colours if a code's own colours were in force, otherwise in
// the effective ones. Setting wordStartCarry_ makes a word that wraps again start from this same
// formatting.
void MircParser::RestoreCarry(std::uint16_t carry) {
  const CellColors& d = DefaultColors();
  colors_.foreground = NumberColor((carry >> 1) & 31, d.foreground);
  colors_.background = NumberColor((carry >> 6) & 31, d.background);
  bold_ = (carry >> 11) & 1;
  reverse_ = (carry >> 12) & 1;
  underline_ = (carry >> 13) & 1;
  codeColors_ = (carry >> 14) & 1;
  SetStartColors(codeColors_ ? colors_ : Effective());
  wordStartCarry_ = carry;
}

// Bold brightens the foreground before reverse swaps, so bold reversed text gets the brightened
// colour as its background. Underline keeps the attribute bits above the low 8.
CellColors MircParser::Effective() const {
  CellColors c = colors_;
  if (bold_) c.foreground = BrightColor(c.foreground);
  if (reverse_) std::swap(c.foreground, c.background);
  if (underline_) c.attribute = (c.attribute & ~0xFFu) | 1u;
  return c;
}

void MircParser::Plain() {
  colors_ = DefaultColors();
  bold_ = colorActive_ = reverse_ = underline_ = false;
  SetEffective();
}

void MircParser::SetEffective() {
  codeColors_ = false;
  SetColors(Effective());
}

// The byte that ended the code is not consumed; it is handled as ordinary text. For "\x03" "4x"
// the foreground becomes 4 and 'x' is emitted in it. The run uses colors_ as they stand, without
// bold or reverse.
void MircParser::EndCode(std::uint8_t byte) {
  colorActive_ = true;
  state_ = kText;
  codeColors_ = true;
  SetColors(colors_);
  HandleText(byte);
}

// A line feed clears the formatting before it is emitted, so the next line starts plain. A
// carriage return yields no character.
void MircParser::HandleText(std::uint8_t byte) {
  switch (byte) {
    case 2:
      bold_ = !bold_;
      SetEffective();
      break;
    case 22:
      reverse_ = !reverse_;
      SetEffective();
      break;
    case 31:
      underline_ = !underline_;
      SetEffective();
      break;
    case 15:
      Plain();
      break;
    case 3:
      state_ = kColor;
      break;
    case 10:
      Plain();
      current_ = 10;
      Emit();
      break;
    case 13:
      break;
    default:
      current_ = byte;
      Emit();
  }
}

// A 3 followed by a non-digit resets only the colours, leaving bold, reverse and underline as they
// were. At most two digits are read per colour: after "\x03" "12" the next byte is either a comma
// or text. A comma followed by a non-digit is swallowed and leaves the background as it was.
void MircParser::Handle(std::uint8_t byte) {
  switch (state_) {
    case kText:
      HandleText(byte);
      break;
    case kColor:
      if (IsDigit(byte)) {
        fgDigit1_ = byte - '0';
        state_ = kForeground1;
      } else {
        state_ = kText;
        colorActive_ = false;
        colors_ = DefaultColors();
        SetEffective();
        HandleText(byte);
      }
      break;
    case kForeground1:
      if (IsDigit(byte)) {
        fgDigit2_ = byte - '0';
        state_ = kForeground2;
      } else if (byte == ',') {
        colors_.foreground = PaletteColor(fgDigit1_);
        state_ = kComma;
      } else {
        colors_.foreground = PaletteColor(fgDigit1_);
        EndCode(byte);
      }
      break;
    case kForeground2:
      colors_.foreground = PaletteColor(fgDigit1_ * 10 + fgDigit2_);
      if (byte == ',')
        state_ = kComma;
      else
        EndCode(byte);
      break;
    case kComma:
      if (IsDigit(byte)) {
        bgDigit1_ = byte - '0';
        state_ = kBackground1;
      } else {
        EndCode(byte);
      }
      break;
    case kBackground1:
      if (IsDigit(byte)) {
        bgDigit2_ = byte - '0';
        state_ = kBackground2;
      } else {
        colors_.background = PaletteColor(bgDigit1_);
        EndCode(byte);
      }
      break;
    case kBackground2:
      colors_.background = PaletteColor(bgDigit1_ * 10 + bgDigit2_);
      EndCode(byte);
      break;
  }
}

// currentBytes_ is counted before Feed, which reads that count to note the formatting at the start
// of a word.
void MircParser::PutBytes(const std::uint8_t* data, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    ++currentBytes_;
    Feed(data[i]);
  }
}

}  // namespace orvane::engine
