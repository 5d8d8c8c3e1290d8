/*
 * Checks the option-string helpers. ParseOptions reads "?key=value" items into an OptionMap, and
 * FormatOptions writes a map back in key order. SplitFileArgument separates a file name from the
 * items glued to it, and IsYes and IsNo recognise yes and no words. The third test fixes the call
 * order: glued items are parsed first, so a command-line item with the same key loses.
 */
#include "settings/options.h"

#include <gtest/gtest.h>

namespace orvane::settings {
namespace {

TEST(Options, ParseTable) {
  struct Case {
    const char* text;
    OptionMap expected;
  };
  // Each case parses into a fresh map, so no entry can carry over from an earlier case.
  const Case cases[] = {
      {"?wrap=on?searchcase=off", {{"searchcase", "off"}, {"wrap", "on"}}},
      {"?wrap=on?wrap=off", {{"wrap", "on"}}},            // the first occurrence counts
      {"?a=b=c", {{"a", "b=c"}}},                         // the first "=" splits
      {"?noequals", {{"", ""}}},                          // no "=": empty key and value
      {"wrap=on", {}},                                    // must start with "?"
      {"", {}},
      {"?WRAP=ON", {{"WRAP", "ON"}}},                     // kept as written
      {"?=x?k=", {{"", "x"}, {"k", ""}}},
  };
  for (const auto& c : cases) {
    OptionMap map;
    ParseOptions(c.text, &map);
    EXPECT_EQ(map, c.expected) << c.text;
  }
}

TEST(Options, FormatWritesKeyOrder) {
  EXPECT_EQ(FormatOptions({{"wrap", "on"}, {"tail", "yes"}}), "?tail=yes?wrap=on");
  EXPECT_EQ(FormatOptions({}), "");
}

TEST(Options, SplitFileArgumentAndGluedItemsWin) {
  std::string name;
  OptionMap map;
  SplitFileArgument("report.log?tail=yes", &name, &map);
  // ParseOptions keeps the first occurrence of a key, so "tail=no" is dropped and only "wrap=on"
  // is added.
  ParseOptions("?tail=no?wrap=on", &map);  // command-line items come second
  EXPECT_EQ(name, "report.log");
  EXPECT_EQ(map, (OptionMap{{"tail", "yes"}, {"wrap", "on"}}));
  SplitFileArgument("plain.txt", &name, &map);
  EXPECT_EQ(name, "plain.txt");
}

TEST(Options, YesAndNoWords) {
  for (const char* yes : {"1", "yes", "ON", "True"}) EXPECT_TRUE(IsYes(yes)) << yes;
  for (const char* no : {"0", "No", "off", "FALSE"}) EXPECT_TRUE(IsNo(no)) << no;
  // Texts that are neither a yes word nor a no word must fail both checks, which includes the
  // single letter "y".
  for (const char* neither : {"", "2", "y", "nope"}) {
    EXPECT_FALSE(IsYes(neither)) << neither;
    EXPECT_FALSE(IsNo(neither)) << neither;
  }
}

}  // namespace
}  // namespace orvane::settings
