#include <gtest/gtest.h>

#include "match_test_util.h"
#include "search/search_regex.h"

namespace orvane::search {

TEST(CSearchRegex, MatchesAndRanges) {
  struct Case {
    const char16_t* pattern;
    std::u16string text;
    bool caseSensitive;
    bool matches;
    MatchRanges ranges;
  };
  const Case cases[] = {
      // The occurrence found from position 2 lies inside (1,2) and is dropped.
      {u"b+", u"abbcb", true, true, {{1, 2}, {4, 1}}},
      // Whole match first, then the groups in order.
      {u"(a)(b)", u"ab", true, true, {{0, 2}, {0, 1}, {1, 1}}},
      // A match from further left that overlaps one on its right absorbs it.
      {u"ab|bc", u"abc", true, true, {{0, 3}}},
      {u"ERR[0-9]+", u"x err42 y", false, true, {{2, 5}}},
      {u"ERR[0-9]+", u"x err42 y", true, false, {}},
      // Units above U+00FF are seen by their low byte: U+0141 is 'A'.
      {u"A", u"\u0141", true, true, {{0, 1}}},
      {u"xA", u"x\u0141", true, true, {{0, 2}}},
      {u"zA$", std::u16string(30, u'\u4E78') + u"z\u0141", true, true, {{30, 2}}},  // a long line
      // A unit whose low byte is 0 does not end the line for the expression.
      {u"end$", u"a\u0100end", true, true, {{2, 3}}},
      {u"end", std::u16string(u"a\0end", 5), true, true, {{2, 3}}},
      // An expression that only ever matches empty text matches but has nothing to highlight.
      {u"x*", u"abc", true, true, {}},
      {u"^abc", u"xabc", true, false, {}},
  };
  for (const Case& c : cases) {
    CSearchRegex m(c.caseSensitive);
    ASSERT_TRUE(m.Compile(c.pattern));
    EXPECT_TRUE(m.ErrorText().empty());
    MatchRanges ranges{{99, 1}};
    EXPECT_EQ(MatchAll(m, c.text, &ranges), c.matches) << testing::PrintToString(std::u16string(c.pattern));
    EXPECT_EQ(ranges, (c.matches ? c.ranges : MatchRanges{{99, 1}})) << testing::PrintToString(std::u16string(c.pattern));
  }
}

TEST(CSearchRegex, InvalidExpressionAndUncompiledMatcherMatchNothing) {
  CSearchRegex m(true);
  EXPECT_FALSE(MatchAll(m, u"anything"));  // never compiled
  EXPECT_TRUE(m.FindRanges(u"anything", 8).empty());

  ASSERT_TRUE(m.Compile(u"any"));
  EXPECT_TRUE(MatchAll(m, u"anything"));
  for (const char16_t* bad : {u"(", u"a[b", u"*x"}) {
    EXPECT_FALSE(m.Compile(bad));
    EXPECT_EQ(m.ErrorText(), "Could not compile regular expression");
    EXPECT_FALSE(MatchAll(m, u"anything"));  // the previous expression is gone
  }
  ASSERT_TRUE(m.Compile(u"thing"));
  EXPECT_TRUE(m.ErrorText().empty());
  EXPECT_TRUE(MatchAll(m, u"anything"));
}

TEST(CSearchRegex, CaseModeAppliesAtCompile) {
  CSearchRegex m(true);
  m.Compile(u"warn");
  EXPECT_FALSE(MatchAll(m, u"WARN"));
  m.SetCaseSensitive(false);
  m.Compile(u"warn");
  EXPECT_TRUE(MatchAll(m, u"WARN"));
}

}  // namespace orvane::search
