#include "engine/parser_registry.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/binary_parser.h"
#include "engine/mirc_parser.h"
#include "engine/text_parser.h"
#include "engine/unicode_parser.h"

namespace orvane::engine {

namespace {

using Buffer = ParserRegistry::DetectBuffer;

struct Entry {
  std::string_view name;
  std::unique_ptr<LineParser> (*create)(const ParserOptions&, std::uint16_t index);
  int (*detect)(Buffer);
};

template <class Parser>
std::unique_ptr<LineParser> Make(const ParserOptions& options, std::uint16_t index) {
  return std::make_unique<Parser>(options, index);
}

constexpr std::array<Entry, 4> kEntries = {{
    {"Text", &Make<TextParser>, &DetectLineEnds},
    {"Binary", &Make<BinaryParser>, &DetectBinary},
    {"Unicode Text", &Make<UnicodeParser>, &DetectByteOrderMark},
    {"mIRC log file", &Make<MircParser>, &DetectChatLog},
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
    if (i + 1 < head.size() && (head[i + 1] == 13 || head[i + 1] == 10) && head[i + 1] != b) return 4;
  }
  return any ? 3 : 1;
}

int DetectBinary(Buffer head) {
  int s = 0;
  for (std::uint8_t b : head) s += b >= 0x80 ? 1 : -1;
  s = std::max(s, 0);
  static constexpr std::string_view kSignatures[] = {
      "PAGEDUMP", "JFIF", "GIF8", "%PDF", std::string_view("ID3\x03", 4), "RIFF"};
  bool known = StartsWith(head, "MZ") || StartsWith(head, "PK");
  for (std::string_view sig : kSignatures) known = known || OccursWithin(head, sig, 10);
  if (known) s += 5;
  return std::clamp(s, 0, 100);
}

int DetectByteOrderMark(Buffer head) {
  if (head[0] != 0xFF || head[1] != 0xFE) return 0;
  return head[3] == 0 && head[5] == 0 && head[7] == 0 && head[9] == 0 ? 6 : 3;
}

int DetectChatLog(Buffer head) {
  // The bytes up to the first NUL (or all of them) as a string.
  const auto* begin = reinterpret_cast<const char*>(head.data());
  const auto* nul = static_cast<const char*>(std::memchr(begin, 0, head.size()));
  const std::string_view text(begin, nul ? static_cast<std::size_t>(nul - begin) : head.size());
  int score = 0;
  if (text.find("Session Start: ") != std::string_view::npos ||
      text.find("Now talking in ") != std::string_view::npos)
    score = 7;
  if (head[0] == 3 && head[1] >= '0' && head[1] <= '9') score += 3;
  return score;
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

std::size_t ParserRegistry::Choose(std::span<const std::uint8_t> head) {
  std::array<std::uint8_t, kDetectBytes> buffer{};
  std::copy_n(head.begin(), std::min(head.size(), buffer.size()), buffer.begin());
  std::size_t best = 0;
  int bestScore = Detect(0, buffer);
  for (std::size_t i = 1; i < kEntries.size(); ++i) {
    const int score = Detect(i, buffer);
    if (score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace orvane::engine
