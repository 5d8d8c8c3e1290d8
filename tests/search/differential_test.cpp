// The fast searches against the plain failure-link pass, on random lines and patterns over a
// small alphabet that mixes letters of both cases, one-way case mappings and NULs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "match_test_util.h"
#include "search/case_tables.h"
#include "search/kmp_pattern.h"
#include "search/search_boolean.h"
#include "search/search_literal.h"
#include "search/search_regex.h"

namespace orvane::search {

namespace {

const char16_t kAlphabet[] = {u'a', u'A', u'b', u'B', u'k', u'K', u'\u212A', u'i', u'\u0130', u'\u00C4',
                              u'\u00E4', u'\u0141', u'\u0142', u'\u0041' + 0x100, u'\0', u'\n'};

std::u16string RandomText(std::mt19937& rng, std::size_t maxLength, std::size_t letters) {
  std::uniform_int_distribution<std::size_t> len(0, maxLength), pick(0, letters - 1);
  std::u16string s(len(rng), u' ');
  for (char16_t& c : s) c = kAlphabet[pick(rng)];
  return s;
}

// First occurrence at or after from, by comparing every start position.
std::ptrdiff_t NaiveFind(const std::u16string& p, const std::u16string& t, std::size_t from, bool caseSensitive) {
  const std::uint16_t* f = CaseTable(caseSensitive);
  for (std::size_t i = from; i + p.size() <= t.size(); ++i) {
    std::size_t j = 0;
    while (j < p.size() && f[p[j]] == f[t[i + j]]) ++j;
    if (j == p.size()) return static_cast<std::ptrdiff_t>(i);
  }
  return p.empty() && from <= t.size() ? static_cast<std::ptrdiff_t>(from) : -1;
}

}  // namespace

TEST(SearchDifferential, FastSearchAgreesWithReference) {
  std::mt19937 rng(12345);
  std::size_t found = 0;
  for (int round = 0; round < 40000; ++round) {
    const bool caseSensitive = round % 2 == 0;
    const std::size_t letters = round % 3 == 0 ? 4 : std::size(kAlphabet);  // small alphabets give many hits
    const std::u16string text = RandomText(rng, 70, letters);
    std::u16string pattern = RandomText(rng, 5, letters);
    if (round % 4 == 1 && !text.empty()) {  // a piece of the text, so that it occurs
      const std::size_t at = rng() % text.size();
      pattern = text.substr(at, 1 + rng() % 9);
    }
    KmpPattern kmp(pattern, caseSensitive);
    const bool ref = kmp.SearchReference(text.data(), text.size());
    ASSERT_EQ(kmp.Search(text.data(), text.size()), ref)
        << testing::PrintToString(pattern) << " in " << testing::PrintToString(text) << " cs=" << caseSensitive;
    ASSERT_EQ(ref, NaiveFind(pattern, text, 0, caseSensitive) >= 0);
    found += ref;
    for (std::size_t from = 0; from <= text.size() + 1; from += 1 + from / 8)
      ASSERT_EQ(kmp.Find(text.data(), text.size(), from), NaiveFind(pattern, text, from, caseSensitive))
          << testing::PrintToString(pattern) << " in " << testing::PrintToString(text) << " from " << from;
  }
  EXPECT_GT(found, 10000u);  // the rounds exercised both outcomes
  EXPECT_LT(found, 35000u);
}

// Repetitive text and patterns, where nearly every start passes the first/last-unit filter and
// fails late: the search must switch to the failure links and still find the first occurrence.
TEST(SearchDifferential, FindOnRepetitiveTextAgreesWithReference) {
  struct Case {
    std::u16string pattern, text;
  };
  const std::u16string as(3000, u'a');
  const std::u16string mixed = Repeat(u"Aaa", 500);
  const std::vector<Case> cases = {
      {std::u16string(200, u'a') + u"ba", as},                                    // never occurs
      {std::u16string(200, u'a') + u"ba", as + u"ba" + as},                        // once, late
      {std::u16string(200, u'a') + u"ba", as + u"baba" + std::u16string(300, u'a') + u"ba"},
      {Repeat(u"ab", 60) + u"cb", Repeat(u"ab", 1500) + u"cb" + Repeat(u"ab", 100)},  // period two
      {u"aab" + std::u16string(60, u'a') + u"b" + std::u16string(60, u'a'),       // overlapping partial matches
       Repeat(u"aab" + std::u16string(60, u'a'), 40) + u"b" + std::u16string(60, u'a') + u"aab"},
      {std::u16string(80, u'a') + u"B" + std::u16string(80, u'A'), mixed + u"b" + mixed},  // case folds
  };
  for (const Case& c : cases) {
    for (bool caseSensitive : {true, false}) {
      KmpPattern kmp(c.pattern, caseSensitive);
      for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{7}, c.text.size() / 2, c.text.size() - c.pattern.size()}) {
        ASSERT_EQ(kmp.Find(c.text.data(), c.text.size(), from), NaiveFind(c.pattern, c.text, from, caseSensitive))
            << "pattern of " << c.pattern.size() << " in text of " << c.text.size() << " from " << from
            << " cs=" << caseSensitive;
      }
      ASSERT_EQ(kmp.Search(c.text.data(), c.text.size()), kmp.SearchReference(c.text.data(), c.text.size()));
    }
  }
}

TEST(SearchDifferential, BooleanEvaluationAgreesWithOnePassReference) {
  std::mt19937 rng(777);
  const char16_t* const kOperators[] = {u" and ", u" or ", u" xor ", u" eqv ", u" != ", u" ", u" & ", u" | "};
  for (int round = 0; round < 5000; ++round) {
    const bool caseSensitive = round % 2 == 0;
    std::u16string expression;
    // Mostly short expressions; some long operator chains, evaluated by running the program.
    const int terms = round % 50 == 0 ? 70 + static_cast<int>(rng() % 10) : 1 + static_cast<int>(rng() % 4);
    for (int t = 0; t < terms; ++t) {
      if (t > 0) expression += kOperators[rng() % std::size(kOperators)];
      if (rng() % 4 == 0) expression += u"not ";
      std::u16string term = RandomText(rng, 3, 8);
      for (char16_t& c : term)
        if (c == u'\0' || c == u'\n') c = u'a';
      expression += u"\"" + term + u"\"";
    }
    if (rng() % 3 == 0) expression += u" ? \"a\" : \"B\"";  // binds to the last sequence
    CSearchBoolean m(caseSensitive);
    ASSERT_TRUE(m.Compile(expression.c_str())) << testing::PrintToString(expression) << m.ErrorText();
    for (int line = 0; line < 8; ++line) {
      const std::u16string text = RandomText(rng, 40, 8);
      const std::int32_t n = static_cast<std::int32_t>(text.size());
      ASSERT_EQ(m.Evaluate(text.data(), n), m.EvaluateReference(text.data(), n))
          << testing::PrintToString(expression) << " on " << testing::PrintToString(text);
    }
  }
}

namespace {

// Expressions that never look before their match (ranges found once per match), and some that
// do (^, \b, lookbehind, \K: ranges found once per position).
const char16_t* const kExpressions[] = {
    u"a", u"a+", u"ab|b", u"(a)(b)?", u"a*", u"b+a", u"(a|b)+", u"x?", u"[ab]{2}", u"a(?=b)",
    u"(?i)k", u"$", u"a$", u"b.*a", u"(a)|(b)", u"[^a]b", u"(?:ab)+?", u"(b)\\1",
    u"^a", u"\\ba", u"(?<=a)b", u"a\\Kb", u"(?m)^b", u"\\Ga"};

std::u16string RandomExpressionText(std::mt19937& rng) {
  static const char16_t kLetters[] = {u'a', u'b', u'A', u'B', u'x', u' ', u'\n', u'k'};
  std::u16string s(rng() % 40, u' ');
  for (char16_t& c : s) c = kLetters[rng() % std::size(kLetters)];
  return s;
}

// Display-line starts for a text of n units: 0, then ascending offsets (empty lines included).
std::vector<std::int32_t> RandomStarts(std::mt19937& rng, std::size_t n) {
  std::vector<std::int32_t> starts{0};
  for (std::size_t lines = rng() % 8; lines > 0 && n > 0; --lines)
    starts.push_back(static_cast<std::int32_t>(rng() % (n + 1)));
  std::sort(starts.begin(), starts.end());
  return starts;
}

}  // namespace

TEST(SearchDifferential, RegexRangesByMatchAgreeWithRangesByPosition) {
  std::mt19937 rng(4242);
  for (const char16_t* expression : kExpressions) {
    for (bool caseSensitive : {true, false}) {
      CSearchRegex m(caseSensitive);
      ASSERT_TRUE(m.Compile(expression));
      for (int round = 0; round < 300; ++round) {
        const std::u16string text = RandomExpressionText(rng);
        const auto n = static_cast<std::int32_t>(text.size());
        ASSERT_EQ(m.FindRanges(text.c_str(), n), m.FindRangesBySuffix(text.c_str(), n))
            << testing::PrintToString(std::u16string(expression)) << " on " << testing::PrintToString(text);
      }
    }
  }
}

// Narrowing a hit in one pass gives the line and ranges that matching every rest in turn gives.
TEST(SearchDifferential, NarrowingInOnePassAgreesWithMatchingEveryRest) {
  std::mt19937 rng(5151);
  std::vector<std::unique_ptr<SearchMatcher>> matchers;
  for (const char16_t* expression : kExpressions) {
    matchers.push_back(std::make_unique<CSearchRegex>(rng() % 2 == 0));
    ASSERT_TRUE(matchers.back()->Compile(expression));
  }
  for (const char16_t* literal : {u"a", u"ab", u"aa", u"", u"kA", u"b\nb"}) {
    matchers.push_back(std::make_unique<CSearchLiteral>(rng() % 2 == 0));
    matchers.back()->Compile(literal);
  }
  for (const char16_t* expression : {u"a and b", u"not ab", u"a xor \"bb\"", u"ab ? \"\" : not x", u"k | not a", u"ba b"}) {
    matchers.push_back(std::make_unique<CSearchBoolean>(rng() % 2 == 0));
    ASSERT_TRUE(matchers.back()->Compile(expression));
  }
  int narrowed = 0;
  for (auto& m : matchers) {
    for (int round = 0; round < 300; ++round) {
      const std::u16string text = RandomExpressionText(rng);
      const auto n = static_cast<std::int32_t>(text.size());
      if (!m->Match(text.c_str(), n, nullptr)) continue;
      const std::vector<std::int32_t> starts = RandomStarts(rng, text.size());
      const std::size_t last = rng() % (starts.size() + 1);
      MatchRanges fast{{99, 1}}, plain{{99, 1}};
      const std::size_t h = m->NarrowHit(text.c_str(), n, starts, last, &fast);
      ASSERT_EQ(h, m->SearchMatcher::NarrowHit(text.c_str(), n, starts, last, &plain))
          << testing::PrintToString(text) << " starts " << testing::PrintToString(starts);
      ASSERT_EQ(fast, plain) << testing::PrintToString(text) << " starts " << testing::PrintToString(starts);
      narrowed += h > 0;
    }
  }
  EXPECT_GT(narrowed, 500);  // hits moved past the first line often enough to mean something
}

TEST(SearchDifferential, ExpressionsThatLookBeforeTheirMatchAreToldApart) {
  for (const char* e : {"abc", "a[^b]c", "[]^]x", "(?i)x", "a(?=b)", "(?<n>a)\\k<n>", "x$", "\\d+", "[\\b]"})
    EXPECT_TRUE(CSearchRegex::StartIndependent(e)) << e;
  for (const char* e : {"^a", "a|^b", "\\ba", "x\\B", "\\Aa", "\\Ga", "(?<=a)b", "(?<!a)b", "a\\Kb", "(*COMMIT)a",
                        "\\Q^\\E", "\\c^", "(?x)a # ^", "(?#^)a"})
    EXPECT_FALSE(CSearchRegex::StartIndependent(e)) << e;
}

}  // namespace orvane::search
