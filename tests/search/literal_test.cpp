#include <gtest/gtest.h>

#include "match_test_util.h"
#include "search/search_literal.h"

namespace orvane::search {

TEST(CSearchLiteral, MatchesAndRanges) {
  struct Case {
    std::u16string pattern, text;
    bool caseSensitive;
    bool matches;
    MatchRanges ranges;
  };
  const Case cases[] = {
      {u"abc", u"xxABCxx\n", false, true, {{2, 3}}},
      {u"abc", u"xxABCxx\n", true, false, {}},
      {u"ABC", u"xxabcxx", false, true, {{2, 3}}},
      {u"aa", u"aaaa", true, true, {{0, 2}, {1, 2}, {2, 2}}},
      {u"abab", u"ababab", true, true, {{0, 4}, {2, 4}}},
      {u"foo", u"x foo", true, true, {{2, 3}}},               // at the very end, no line feed
      {u"foo", u"fo", true, false, {}},                        // text shorter than the pattern
      {u"\u00E4rger", u"Kein \u00C4RGER\n", false, true, {{5, 5}}},
      {u"\u0142\u00F3d\u017A", u"\u0141\u00D3D\u0179", false, true, {{0, 4}}},
      {u"k", u"\u212A", false, false, {}},                     // Kelvin sign is not a K
      {u"x", u"", true, false, {}},
      {u"", u"", true, true, {}},                              // the empty pattern is everywhere
      {u"", u"abc", false, true, {}},
      {u"bc", std::u16string(u"a\0bc", 4), true, true, {{2, 2}}},  // a NUL inside the line
  };
  for (const Case& c : cases) {
    CSearchLiteral m(c.caseSensitive);
    ASSERT_TRUE(m.Compile(c.pattern.c_str()));
    MatchRanges ranges{{99, 1}};
    EXPECT_EQ(MatchAll(m, c.text, &ranges), c.matches) << testing::PrintToString(c.text);
    // Ranges are replaced on a match and left alone otherwise.
    EXPECT_EQ(ranges, (c.matches ? c.ranges : MatchRanges{{99, 1}})) << testing::PrintToString(c.text);
    if (c.matches) {
      EXPECT_EQ(m.FindRanges(c.text.c_str(), static_cast<std::int32_t>(c.text.size())), c.ranges);
    }
  }
}

TEST(CSearchLiteral, RangesStayWithinTheGivenLength) {
  // The text runs on past the length; an occurrence crossing the end is not reported.
  const std::u16string text = u"ab abc";
  CSearchLiteral m(true);
  m.Compile(u"ab");
  EXPECT_EQ(m.FindRanges(text.c_str(), 5), (MatchRanges{{0, 2}, {3, 2}}));
  m.Compile(u"abc");
  EXPECT_FALSE(m.Match(text.c_str(), 5, nullptr));
}

TEST(CSearchLiteral, ChangingTheCaseModePreparesThePatternAgain) {
  CSearchLiteral m(true);
  m.Compile(u"Error");
  EXPECT_FALSE(MatchAll(m, u"ERROR: disk"));
  m.SetCaseSensitive(false);
  EXPECT_FALSE(m.IsCaseSensitive());
  EXPECT_TRUE(MatchAll(m, u"ERROR: disk"));
  m.SetCaseSensitive(true);
  EXPECT_FALSE(MatchAll(m, u"ERROR: disk"));
  EXPECT_TRUE(m.ErrorText().empty());
}

}  // namespace orvane::search
