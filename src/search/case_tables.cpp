#include "search/case_tables.h"

#include "platform/wide_case.h"

namespace orvane::search {

namespace {

struct Tables {
  std::uint16_t identity[65536];
  std::uint16_t lower[65536];
  std::uint16_t partner[65536];
  bool space[65536];

  Tables() {
    for (std::uint32_t c = 0; c < 65536; ++c) {
      identity[c] = static_cast<std::uint16_t>(c);
      partner[c] = static_cast<std::uint16_t>(c);
      const std::uint32_t l = platform::RuntimeToLower(c);
      const bool pair = l <= 0xFFFF && platform::RuntimeToUpper(l) == c;
      lower[c] = static_cast<std::uint16_t>(pair ? l : c);
      space[c] = platform::RuntimeIsSpace(c) || c == 0x00A0 || c == 0x2007 || c == 0x202F;
    }
    // Keep only mappings onto a value that folds to itself, and at most one other unit per
    // value; a runtime that broke either rule would lose just the offending mapping.
    for (std::uint32_t c = 0; c < 65536; ++c) {
      const std::uint16_t l = lower[c];
      if (l == c) continue;
      if (lower[l] != l || partner[l] != l) {
        lower[c] = static_cast<std::uint16_t>(c);
        continue;
      }
      partner[l] = static_cast<std::uint16_t>(c);
    }
  }
};

// Built by the first caller (thread-safe static initialisation), read-only afterwards.
const Tables& Get() {
  static const Tables tables;
  return tables;
}

}  // namespace

void FillCaseTables() { (void)Get(); }
const std::uint16_t* IdentityTable() { return Get().identity; }
const std::uint16_t* LowerTable() { return Get().lower; }
const std::uint16_t* PartnerTable() { return Get().partner; }
bool IsWideSpace(char16_t c) { return Get().space[c]; }

}  // namespace orvane::search
