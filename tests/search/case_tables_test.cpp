#include <gtest/gtest.h>

#include "search/case_tables.h"

namespace orvane::search {

TEST(CaseTables, LowerFoldsProperCasePairsOnly) {
  struct Case { char16_t c, lower; };
  const Case cases[] = {
      {u'A', u'a'}, {u'Z', u'z'}, {u'a', u'a'}, {u'@', u'@'}, {u'[', u'['},
      {u'\u00C4', u'\u00E4'},  // A with diaeresis
      {u'\u0141', u'\u0142'},  // L with stroke
      {u'\u0178', u'\u00FF'},  // Y with diaeresis
      {u'\u03A3', u'\u03C3'},  // Greek sigma
      {u'\u0414', u'\u0434'},  // Cyrillic de
      {u'\uFF21', u'\uFF41'},  // full-width A
      // One-way mappings, which the runtimes disagree on, stay themselves.
      {u'\u212A', u'\u212A'},  // Kelvin sign
      {u'\u2126', u'\u2126'},  // Ohm sign
      {u'\u0130', u'\u0130'},  // capital I with dot
      {u'\u01C5', u'\u01C5'},  // title-case digraph
      {u'\u1E9E', u'\u1E9E'},  // capital sharp s
      {u'\u00E4', u'\u00E4'}, {u'\u00DF', u'\u00DF'}, {u'\u4E00', u'\u4E00'}, {0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LowerTable()[c.c], c.lower) << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(IdentityTable()[c.c], c.c);
  }
}

// The fast literal search relies on this: the units folding to a value are the value itself and
// its partner, and no other.
TEST(CaseTables, PartnerNamesTheOnlyOtherSource) {
  const std::uint16_t* lower = LowerTable();
  const std::uint16_t* partner = PartnerTable();
  std::vector<int> sources(65536, 0);
  for (std::uint32_t c = 0; c < 65536; ++c) {
    ++sources[lower[c]];
    ASSERT_EQ(lower[lower[c]], lower[c]) << std::hex << c;
    ASSERT_EQ(lower[partner[lower[c]]], lower[c]) << std::hex << c;
    if (lower[c] != c) {
      ASSERT_EQ(partner[lower[c]], c) << std::hex << c;
    }
  }
  for (std::uint32_t v = 0; v < 65536; ++v) ASSERT_LE(sources[v], 2) << std::hex << v;
  EXPECT_EQ(partner[u'a'], u'A');
  EXPECT_EQ(partner[u'\u0142'], u'\u0141');
  EXPECT_EQ(partner[u'k'], u'K');
  EXPECT_EQ(partner[u'1'], u'1');
}

TEST(CaseTables, WideSpace) {
  for (char16_t c : {u' ', u'\t', u'\n', u'\r', u'\v', u'\f', u'\u00A0', u'\u2003', u'\u2007', u'\u202F', u'\u3000'})
    EXPECT_TRUE(IsWideSpace(c)) << std::hex << static_cast<unsigned>(c);
  for (char16_t c : {u'a', u'_', u'\0', u'\u200B', u'\u00E4'})
    EXPECT_FALSE(IsWideSpace(c)) << std::hex << static_cast<unsigned>(c);
}

}  // namespace orvane::search
