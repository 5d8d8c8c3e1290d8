/*
 * Checks the leading-byte analysis of byte regular expressions and the pair search built on it.
 * LeadingBytes turns an expression into one byte set per fixed leading position, or nullopt when
 * it cannot. RarestPair picks the neighbouring pair of those sets to look for. LeadingPairFinder
 * scans data for a byte of one set followed by a byte of the other. Each piece is checked against
 * a fixed table or a byte-by-byte scan, and finally RawRegex compiled with the start search must
 * give the same first match as the same expression behind an empty group.
 */
#include "search/leading_bytes.h"

#include "search/raw_regex.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace orvane::search {
namespace {

// The bytes of `members`, where "a-z" stands for a range (a '-' first or last is itself).
ByteSet Set(const std::string& members) {
  ByteSet s;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const auto c = static_cast<unsigned char>(members[i]);
    // A range needs two more characters after its first, so "0-9x-z" sets 0 to 9 and x to z, while
    // in "]a-" the dash is the last character and is set alone.
    if (i + 2 < members.size() && members[i + 1] == '-') {
      for (unsigned b = c; b <= static_cast<unsigned char>(members[i + 2]); ++b) s.set(b);
      i += 2;
    } else {
      s.set(c);
    }
  }
  return s;
}

// The \w and \s entries of the expected table include every byte from 0x80 up to 255.
ByteSet High() {
  ByteSet s;
  for (unsigned b = 0x80; b < 256; ++b) s.set(b);
  return s;
}

TEST(LeadingBytes, ReadsTheFirstTwoBytesOfPlainExpressions) {
  using Sets = std::vector<ByteSet>;
  struct Case {
    const char* expression;
    bool caseless;
    std::optional<Sets> expected;
  };
  const ByteSet digits = Set("0-9");
  const ByteSet letters = Set("a-zA-Z");
  // Sets stop at the first position that is not fixed and are capped at eight, so "abcdefghij"
  // gives a to h. A counted repeat adds its minimum count and then ends the list, as "[ab]{2,}c"
  // gives two sets. Caseless mode adds the other ASCII case to each set.
  const Case cases[] = {
      {"[QR][0-9][0-9][YZ][XY]", true, Sets{Set("QRqr"), digits, digits, Set("YZyz"), Set("XYxy")}},
      {"[QR][0-9]", false, Sets{Set("QR"), digits}},
      {"\\d\\d:\\d\\d", false, Sets{digits, digits, Set(":"), digits, digits}},
      {"[0-9]{2}x", false, Sets{digits, digits, Set("x")}},
      {"[ab]{2,}c", false, Sets{Set("ab"), Set("ab")}},
      {"a{1}b+c", true, Sets{Set("aA"), Set("bB")}},
      {"abcdefghij", false, Sets{Set("a"), Set("b"), Set("c"), Set("d"), Set("e"), Set("f"), Set("g"), Set("h")}},
      {"a+b", false, std::nullopt},  // the second byte may be another a
      {"[^a-z]x(y)", true, Sets{~letters, Set("xX")}},
      {"[]a-]\\.", false, Sets{Set("]a-"), Set(".")}},
      {"\\w\\s", false, Sets{Set("a-zA-Z0-9_") | High(), Set("\t\n\v\f\r ") | High()}},
      {"\\D[\\dx-z]", false, Sets{~digits, Set("0-9x-z")}},
      {".\\t", false, Sets{~ByteSet{}, Set("\t")}},
      {"x(?:y|z)", false, std::nullopt},
      {"ab|cd", false, std::nullopt},
      {"(ab)c", false, std::nullopt},
      {"a?bc", false, std::nullopt},
      {"a*bc", false, std::nullopt},
      {"a{0,2}bc", false, std::nullopt},
      {"a{x}b", false, std::nullopt},
      {"\\x41b", false, std::nullopt},
      {"[[:alpha:]]b", false, std::nullopt},
      {"a\\Qb|\\E", false, std::nullopt},
      {"a", false, std::nullopt},
      {"\xC3\xA9t\xC3\xA9", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    const std::optional<Sets> got = LeadingBytes(c.expression, c.caseless);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      ASSERT_EQ(got->size(), c.expected->size());
      for (std::size_t k = 0; k < got->size(); ++k) EXPECT_EQ((*got)[k], (*c.expected)[k]) << "byte " << k;
    }
  }
}

// The result is the index of the first set of the chosen pair. In the second case, pairs 1 and 2
// each join a lone colon with ten digits, and the earlier index is expected.
TEST(LeadingBytes, TheRarestPairOfNeighbours) {
  const ByteSet letters = Set("a-zA-Z"), digits = Set("0-9");
  EXPECT_EQ(RarestPair({letters, letters, Set("qQ"), digits}), 2u);
  EXPECT_EQ(RarestPair({digits, digits, Set(":"), digits}), 1u);
  EXPECT_EQ(RarestPair({Set("ab"), Set("c")}), 0u);
}

// The vector search against a byte-by-byte one: random sets (sparse to dense, high bytes too)
// at random distances from the start, random data of every length around the vector steps,
// every starting point.
TEST(LeadingPairFinder, FindsWhatTheByteByByteSearchFinds) {
  std::mt19937 rng(1217);
  for (int round = 0; round < 300; ++round) {
    ByteSet sets[2];
    for (ByteSet& s : sets) {
      // Each byte joins a set with chance density/256, between 1 in 256 and 40 in 256.
      const unsigned density = 1 + rng() % 40;
      for (unsigned b = 0; b < 256; ++b)
        if (rng() % 256 < density) s.set(b);
    }
    // The finder reports the start i for which both bytes of the pair, at i+offset and i+offset+1,
    // lie in their sets.
    const std::size_t offset = rng() % 4;
    const LeadingPairFinder finder(sets[0], sets[1], offset);
    std::vector<std::uint8_t> data(rng() % 150);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    for (std::size_t from = 0; from <= data.size(); ++from) {
      // data.size() stands for no match. The loop bound keeps both bytes of the pair inside the
      // data, so a pair cut off at the end is never expected.
      std::size_t expected = data.size();
      for (std::size_t i = from; i + offset + 1 < data.size(); ++i) {
        if (sets[0].test(data[i + offset]) && sets[1].test(data[i + offset + 1])) {
          expected = i;
          break;
        }
      }
      ASSERT_EQ(finder.Find(data.data(), data.size(), from), expected) << "round " << round << " from " << from;
    }
  }
}

// The raw reading with the start search against the same expression behind an empty group,
// which PCRE2 searches alone: the same first match from every starting point, over data of the
// bytes the expressions name (and a few others), in both case modes.
TEST(LeadingPairFinder, GivesTheRawReadingTheFirstMatchThePlainSearchGives) {
  static const char* const kExpressions[] = {"[QR][0-9][0-9][YZ][XY]", "\\d\\d:\\d", "[a-c][^a\\n]b",
                                             "[xyz]{2}", "[0-9a-f]\\.[0-9]+", "[QR]q?r", "[a-z][a-z]Q[0-9]"};
  // The high byte 0xE9, the newline and the space fall outside most of the sets, so the data mixes
  // hits and misses.
  const std::string alphabet = "QRqr0123:YZXYxyzabc.\n \xE9";
  std::mt19937 rng(20261217);
  int searched = 0;
  for (const char* expression : kExpressions) {
    for (const bool caseless : {false, true}) {
      SCOPED_TRACE(testing::Message() << expression << (caseless ? " caseless" : ""));
      const auto withPairs = RawRegex::Compile(expression, caseless);
      const auto plain = RawRegex::Compile(std::string("(?:)") + expression, caseless);
      ASSERT_TRUE(withPairs && plain);
      searched += LeadingBytes(expression, caseless).has_value();
      for (int round = 0; round < 40; ++round) {
        std::vector<std::uint8_t> data(rng() % 300);
        for (auto& b : data) b = static_cast<std::uint8_t>(alphabet[rng() % alphabet.size()]);
        // Every start inside the data is compared.
        for (std::size_t from = 0; from < data.size(); ++from)
          ASSERT_EQ(withPairs->Find(data.data(), data.size(), from), plain->Find(data.data(), data.size(), from))
              << "round " << round << " from " << from;
      }
    }
  }
  // Seven expressions in two case modes make fourteen compilations, and at least eight of them
  // must have yielded leading sets, so that the start search was really exercised.
  EXPECT_GE(searched, 8);
}

}  // namespace
}  // namespace orvane::search
