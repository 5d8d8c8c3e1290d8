/*
 * Picks a parser for a file by scoring the first bytes of the file against a fixed table of parser
 * kinds. Each table entry holds a factory and a detector. Choose copies the head into a
 * zero-padded buffer, runs every detector in table order and keeps the first highest score. Name,
 * Create and Detect all index the same table, so a given index names the same kind everywhere. The
 * detectors read only the fixed-size buffer, so they can index positions such as 0 to 9 without
 * length checks.
 */
#include "engine/parser_registry.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/binary_parser.h"
#include "engine/mirc_parser.h"
#include "engine/text_parser.h"
#include "engine/unicode_width.h"
#include "engine/unicode_parser.h"
#include "engine/utf8_parser.h"

namespace orvane::engine {

namespace {

using Buffer = ParserRegistry::DetectBuffer;

struct Entry {
  std::string_view name;
  // The factory receives the entry's own table position, which Create narrows to 16 bits.
  std::unique_ptr<LineParser> (*create)(const ParserOptions&, std::uint16_t index);
  int (*detect)(Buffer);
};

template <class Parser>
std::unique_ptr<LineParser> Make(const ParserOptions& options, std::uint16_t index) {
  return std::make_unique<Parser>(options, index);
}

constexpr std::array<Entry, 5> kEntries = {{
    {"Text", &Make<TextParser>, &DetectLineEnds},
    {"Binary", &Make<BinaryParser>, &DetectBinary},
    {"Unicode Text", &Make<UnicodeParser>, &DetectByteOrderMark},
    {"mIRC log file", &Make<MircParser>, &DetectChatLog},
    {"UTF-8 Text", &Make<Utf8Parser>, &DetectUtf8},
}};

bool StartsWith(Buffer b, std::string_view s) {
  return std::memcmp(b.data(), s.data(), s.size()) == 0;
}

// True when `s` lies wholly within the first `limit` bytes.
bool OccursWithin(Buffer b, std::string_view s, std::size_t limit) {
  for (std::size_t at = 0; at + s.size() <= limit; ++at)
    if (std::memcmp(b.data() + at, s.data(), s.size()) == 0) return true;
  return false;
}

}  // namespace

int DetectLineEnds(Buffer head) {
  bool any = false;
  for (std::size_t i = 0; i < head.size(); ++i) {
    const std::uint8_t b = head[i];
    if (b != 13 && b != 10) continue;
    any = true;
    // Two adjacent, differing line-end bytes (CR LF or LF CR) return 4 at once. For "a\r\n", this
    // happens at i=1.
    if (i + 1 < head.size() && (head[i + 1] == 13 || head[i + 1] == 10) && head[i + 1] != b) return 4;
  }
  // A head with only lone or repeated line-end bytes scores 3, and a head with none scores 1. So
  // "Text" still beats detectors that return 0.
  return any ? 3 : 1;
}

int DetectBinary(Buffer head) {
  int s = 0;
  // Each byte at or above 0x80 adds one and each lower byte subtracts one. The zero padding of a
  // short head therefore pulls the score down.
  for (std::uint8_t b : head) s += b >= 0x80 ? 1 : -1;
  s = std::max(s, 0);
  static constexpr std::string_view kSignatures[] = {
      "PAGEDUMP", "JFIF", "GIF8", "%PDF", std::string_view("ID3\x03", 4), "RIFF"};
  bool known = StartsWith(head, "MZ") || StartsWith(head, "PK");
  // A signature counts wherever it ends within the first 10 bytes. For example, "JFIF" at offset 6
  // ends exactly at byte 10.
  for (std::string_view sig : kSignatures) known = known || OccursWithin(head, sig, 10);
  if (known) s += 5;
  return std::clamp(s, 0, 100);
}

int DetectByteOrderMark(Buffer head) {
  if (head[0] != 0xFF || head[1] != 0xFE) return 0;
  // Zeros at bytes 3, 5, 7 and 9 after FF FE mean the first four 16-bit little-endian units have
  // zero high bytes, which scores 6.
  return head[3] == 0 && head[5] == 0 && head[7] == 0 && head[9] == 0 ? 6 : 3;
}

int DetectChatLog(Buffer head) {
  // The bytes up to the first NUL (or all of them) as a string.
  const auto* begin = reinterpret_cast<const char*>(head.data());
  const auto* nul = static_cast<const char*>(std::memchr(begin, 0, head.size()));
  // Because the text stops at the first NUL, the padding of a short file is never searched.
  const std::string_view text(begin, nul ? static_cast<std::size_t>(nul - begin) : head.size());
  int score = 0;
  if (text.find("Session Start: ") != std::string_view::npos ||
      text.find("Now talking in ") != std::string_view::npos)
    score = 7;
  // This adds 3 when the file begins with byte 3 followed by a digit.
  if (head[0] == 3 && head[1] >= '0' && head[1] <= '9') score += 3;
  return score;
}

int DetectUtf8(Buffer head) {
  // 102 exceeds both DetectBinary's clamp of 100 and the 101 the final line can return.
  if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return 102;  // binary tops at 100
  // The bytes before the zero padding of a short file.
  std::size_t end = head.size();
  while (end > 0 && head[end - 1] == 0) --end;
  bool marked = false;  // a multi-byte sequence or ESC [ seen
  for (std::size_t i = 0; i < end;) {
    const std::uint8_t b = head[i];
    if (b == 0) return 0;
    if (b < 0x80) {
      if (b == 0x1B && i + 1 < end && head[i + 1] == '[') marked = true;
      ++i;
      continue;
    }
    const Utf8Lead lead = LeadOf(b);
    if (lead.continuations == 0) return 0;
    const std::size_t n = lead.continuations;
    for (std::size_t k = 1; k <= n; ++k) {
      // This checks the buffer size, not `end`, so a sequence cut by the 512-byte limit still
      // counts as valid.
      if (i + k >= head.size()) break;  // cut by the end of the head: valid so far
      const std::uint8_t c = head[i + k];
      if (c < (k == 1 ? lead.low : 0x80) || c > (k == 1 ? lead.high : 0xBF)) {
        // Zero padding right after the cut of a short file's last sequence is no fault either.
        if (i + k >= end) break;
        return 0;
      }
    }
    marked = true;
    i += n + 1;
  }
  // The minimum of 11 beats "Text" (4), "Unicode Text" (6) and the chat-log score (10). Adding one
  // beats binary on the same bytes, so a binary score of 40 gives 41.
  return marked ? std::max(11, DetectBinary(head) + 1) : 0;
}

bool IsAsciiHead(Buffer head) {
  return std::all_of(head.begin(), head.end(), [](std::uint8_t b) { return b < 0x80; });
}

std::size_t ParserRegistry::Count() { return kEntries.size(); }

std::string_view ParserRegistry::Name(std::size_t index) {
  return index < kEntries.size() ? kEntries[index].name : std::string_view("n/a");
}

std::unique_ptr<LineParser> ParserRegistry::Create(std::size_t index, const ParserOptions& options) {
  if (index >= kEntries.size()) return nullptr;
  return kEntries[index].create(options, static_cast<std::uint16_t>(index));
}

int ParserRegistry::Detect(std::size_t index, DetectBuffer head) {
  return index < kEntries.size() ? kEntries[index].detect(head) : 0;
}

std::size_t ParserRegistry::Choose(std::span<const std::uint8_t> head, bool asciiAsUtf8) {
  std::array<std::uint8_t, kDetectBytes> buffer{};
  // A shorter head leaves zeros in the buffer, and a longer head is cut at kDetectBytes.
  std::copy_n(head.begin(), std::min(head.size(), buffer.size()), buffer.begin());
  std::size_t best = 0;
  int bestScore = Detect(0, buffer);
  for (std::size_t i = 1; i < kEntries.size(); ++i) {
    const int score = Detect(i, buffer);
    // The comparison is strict, so among equal scores the earliest index wins.
    if (score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  // This applies only when "Text" won and the buffer, padding included, has no byte at or above
  // 0x80.
  if (asciiAsUtf8 && best == 0 && IsAsciiHead(buffer)) best = kUtf8Index;
  return best;
}

}  // namespace orvane::engine
