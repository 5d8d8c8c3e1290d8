#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match_test_util.h"
#include "search/search_boolean.h"

namespace orvane::search {

namespace {

// Compiles the expression and reports whether each line matches, checking the one-pass
// reference on the way.
std::vector<bool> Lines(const std::u16string& expression, std::initializer_list<std::u16string> lines,
                        bool caseSensitive = true) {
  CSearchBoolean m(caseSensitive);
  EXPECT_TRUE(m.Compile(expression.c_str())) << m.ErrorText();
  std::vector<bool> out;
  for (const std::u16string& line : lines) {
    const bool r = MatchAll(m, line);
    EXPECT_EQ(r, m.EvaluateReference(line.c_str(), static_cast<std::int32_t>(line.size())));
    out.push_back(r);
  }
  return out;
}

using V = std::vector<bool>;

}  // namespace

TEST(CSearchBoolean, Operators) {
  // Lines: both, only bob, only jane, neither.
  const auto lines = {std::u16string(u"bob met jane\n"), std::u16string(u"bob\n"), std::u16string(u"jane\n"),
                      std::u16string(u"nobody\n")};
  struct Case { const char16_t* expression; V expected; };
  const Case cases[] = {
      {u"bob jane", {1, 0, 0, 0}},
      {u"bob and jane", {1, 0, 0, 0}}, {u"bob AND jane", {1, 0, 0, 0}}, {u"bob & jane", {1, 0, 0, 0}},
      {u"bob && jane", {1, 0, 0, 0}}, {u"bob&&jane", {0, 0, 0, 0}},  // one term "bob&&jane"
      {u"bob or jane", {1, 1, 1, 0}}, {u"bob Or jane", {1, 1, 1, 0}}, {u"bob | jane", {1, 1, 1, 0}},
      {u"bob || jane", {1, 1, 1, 0}},
      {u"bob xor jane", {0, 1, 1, 0}}, {u"bob ^ jane", {0, 1, 1, 0}}, {u"bob != jane", {0, 1, 1, 0}},
      {u"bob eqv jane", {1, 0, 0, 1}}, {u"bob = jane", {1, 0, 0, 1}}, {u"bob == jane", {1, 0, 0, 1}},
      {u"not bob", {0, 0, 1, 1}}, {u"NOT bob", {0, 0, 1, 1}}, {u"!bob", {0, 0, 1, 1}}, {u"~bob", {0, 0, 1, 1}},
      {u"! ! bob", {1, 1, 0, 0}},
      {u"bob and not jane", {0, 1, 0, 0}},
      {u"(bob)", {1, 1, 0, 0}},
      {u"bob ? jane : nobody", {1, 0, 0, 1}},  // x ? y : z
      {u"bob ? met : (jane ? \"\" : met)", {1, 0, 1, 0}},
      {u"", {1, 1, 1, 1}},  // the empty expression matches every line
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.expression, lines), c.expected) << testing::PrintToString(std::u16string(c.expression));
}

TEST(CSearchBoolean, BinaryOperatorsGroupFromTheLeft) {
  // (a or b) and c: a line with only a is false, though a or (b and c) would be true.
  EXPECT_EQ(Lines(u"a or b and c", {u"a", u"b c", u"a c", u"c"}), (V{0, 1, 1, 0}));
  EXPECT_EQ(Lines(u"a or (b and c)", {u"a"}), (V{1}));
  EXPECT_EQ(Lines(u"not a or b", {u"a", u"x"}), (V{0, 1}));  // not binds to its operand only
}

TEST(CSearchBoolean, Terms) {
  struct Case { const char16_t* expression; std::vector<std::u16string> terms; };
  const Case cases[] = {
      {u"Andy xnor Oregon Eqvx", {u"Andy", u"xnor", u"Oregon", u"Eqvx"}},
      {u"\"jill doe\" bob", {u"jill doe", u"bob"}},
      {u"jill\\ doe", {u"jill doe"}},
      {u"a\\\"b \"c\\\"d\"", {u"a\"b", u"c\"d"}},
      {u"\"x and (y)\"", {u"x and (y)"}},
      {u"a\tb c&d e\"f", {u"a\tb", u"c&d", u"e\"f"}},  // only a space ends an unquoted word
      {u"(a)", {u"a"}},
      {u"\"\"", {u""}},
      {u"\"open", {u"open"}},                        // an unterminated quote runs to the end
      {u"ab\\", {u"ab\\"}},                           // a final backslash stands for itself
      {u"\"ab\\", {u"ab\\"}},
      {u"bob bob", {u"bob", u"bob"}},                 // a term written twice is two terms
      {u"\u00A0\u3000bob\n", {u"bob\n"}},            // wide spaces before a token are skipped
  };
  for (const Case& c : cases) {
    CSearchBoolean m(true);
    ASSERT_TRUE(m.Compile(c.expression)) << m.ErrorText();
    std::vector<std::u16string> terms;
    for (std::size_t i = 0; i < m.TermCount(); ++i) terms.push_back(m.Term(i).Pattern());
    EXPECT_EQ(terms, c.terms) << testing::PrintToString(std::u16string(c.expression));
  }
  EXPECT_EQ(Lines(u"\"jill doe\"", {u"x jill doe", u"jill  doe"}), (V{1, 0}));
}

TEST(CSearchBoolean, CompileErrorsResetTheMatcher) {
  struct Case { const char16_t* expression; const char* message; };
  const Case cases[] = {
      {u"(bob", "Expected ')'."},
      {u"(bob jane)", "Expected ')'."},
      {u"bob and", "Expected a string."},
      {u"and bob", "Expected a string."},
      {u")", "Expected a string."},
      {u"bob ? : x", "Expected a string."},
      {u"x ? y", "Expected a ':'."},
      {u"x ? y z", "Expected a ':'."},
  };
  for (const Case& c : cases) {
    CSearchBoolean m(true);
    ASSERT_TRUE(m.Compile(u"something"));
    EXPECT_FALSE(m.Compile(c.expression)) << testing::PrintToString(std::u16string(c.expression));
    EXPECT_EQ(m.ErrorText(), c.message) << testing::PrintToString(std::u16string(c.expression));
    EXPECT_EQ(m.TermCount(), 0u);
    EXPECT_TRUE(m.Program().empty());
    EXPECT_TRUE(MatchAll(m, u"x"));  // a reset matcher matches every line
  }
  CSearchBoolean m(true);
  EXPECT_FALSE(m.Compile(u"bob and"));
  EXPECT_TRUE(m.Compile(u"bob"));
  EXPECT_TRUE(m.ErrorText().empty());
}

TEST(CSearchBoolean, DeepNestingIsAnErrorNotACrash) {
  // Chains of choices recurse through the whole expression, not through a prefix operator or a
  // parenthesis; 20,000 links overflowed the stack before they counted toward the limit.
  const int below = CSearchBoolean::kMaxDepth - 1;
  for (const std::u16string& deep : {std::u16string(100000, u'(') + u"x", std::u16string(100000, u'!') + u"x",
                                     Repeat(u"a ?b : ", 20000) + u"c",            // in the alternative
                                     Repeat(u"a ? ", 20000) + u"b" + Repeat(u" : c", 20000),  // in the consequence
                                     Repeat(u"(a ? ", 20000) + u"b"}) {
    CSearchBoolean m(true);
    EXPECT_FALSE(m.Compile(deep.c_str()));
    EXPECT_EQ(m.ErrorText(), "Expression nested too deeply.");
  }
  for (const std::u16string& fine : {std::u16string(below, u'(') + u"x" + std::u16string(below, u')'),
                                     Repeat(u"a ?b : ", below) + u"c", Repeat(u"a ? ", below) + u"b" + Repeat(u" : c", below)}) {
    CSearchBoolean m(true);
    EXPECT_TRUE(m.Compile(fine.c_str())) << m.ErrorText();
  }
}

TEST(CSearchBoolean, Ranges) {
  struct Case {
    const char16_t* expression;
    std::u16string text;
    bool caseSensitive;
    MatchRanges ranges;
  };
  const Case cases[] = {
      {u"bob or jane", u"jane and bob\n", true, {{0, 4}, {9, 3}}},
      {u"a b", u"ba", true, {{0, 1}, {1, 1}}},                  // every term, whatever the order
      {u"BOB", u"xbob", false, {{1, 3}}},
      {u"bob and not jane", u"bob bob", true, {{0, 3}, {4, 3}}},
      {u"x or not jane", u"x jane", true, {{0, 1}, {2, 4}}},     // negated terms are reported too
      {u"aa", u"aaa", true, {{0, 2}, {1, 2}}},
      {u"ab abc", u"zabc", true, {{1, 2}, {1, 3}}},
      {u"end", u"the end", true, {{4, 3}}},                     // at the very end without a line feed
      {u"x x", u"x", true, {{0, 1}}},                           // no duplicates
      {u"\"\" x", u"x", true, {{0, 1}}},                        // the empty term has no range
  };
  for (const Case& c : cases) {
    CSearchBoolean m(c.caseSensitive);
    ASSERT_TRUE(m.Compile(c.expression));
    MatchRanges ranges;
    EXPECT_TRUE(MatchAll(m, c.text, &ranges)) << testing::PrintToString(std::u16string(c.expression));
    EXPECT_EQ(ranges, c.ranges) << testing::PrintToString(std::u16string(c.expression));
  }
}

TEST(CSearchBoolean, CaseModeInForceAtCompileApplies) {
  CSearchBoolean m(true);
  m.Compile(u"BOB");
  EXPECT_FALSE(MatchAll(m, u"bob"));
  m.SetCaseSensitive(false);
  EXPECT_FALSE(MatchAll(m, u"bob"));  // terms keep the mode they were prepared with
  m.Compile(u"BOB");
  EXPECT_TRUE(MatchAll(m, u"bob"));
}

}  // namespace orvane::search
