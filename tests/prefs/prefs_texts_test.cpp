// The texts of the special controls.
#include <gtest/gtest.h>

#include "prefs/prefs_texts.h"

namespace orvane::prefs {
namespace {

// HiveStatsSentence picks is or are and file or files by the count. Sizes become 1 KB for 1536
// bytes and 1 MB for 1048577, but exactly 1024 stays in bytes with a thousands separator. GB is
// the largest unit, so bigger sizes are grouped, as in 1,234,567 GB. GroupThousands covers the
// full unsigned 64-bit range.
TEST(PrefsTextsTest, SizesAndStatisticsSentences) {
  struct Case {
    std::uint64_t files, bytes;
    const char* sentence;
  };
  const Case cases[] = {
      {0, 0, "There are 0 index files totalling 0 bytes in the hive."},
      {1, 1536, "There is 1 index file totalling 1 KB in the hive."},
      {2, 1024, "There are 2 index files totalling 1,024 bytes in the hive."},
      {3, 1048577, "There are 3 index files totalling 1 MB in the hive."},
      {4, 3221225472ull, "There are 4 index files totalling 3 GB in the hive."},
      {5, 1073741824ull * 1234567, "There are 5 index files totalling 1,234,567 GB in the hive."},
  };
  for (const Case& k : cases) EXPECT_EQ(HiveStatsSentence(k.files, k.bytes), k.sentence);
  EXPECT_EQ(GroupThousands(0), "0");
  EXPECT_EQ(GroupThousands(999), "999");
  EXPECT_EQ(GroupThousands(1000), "1,000");
  EXPECT_EQ(GroupThousands(18446744073709551615ull), "18,446,744,073,709,551,615");
  EXPECT_EQ(DeletedText(1), "Deleted 1 index file");
  EXPECT_EQ(DeletedText(1000), "Deleted 1,000 index files");
}

// The text is empty when updates are off. Otherwise it counts days until the last check plus the
// interval: 2 days and 5 ticks after the check leave just under 5 of 7 days, which is shown as 5,
// and an overdue check shows 0. The int64 extremes give a finite count and 0 rather than a
// negative number.
TEST(PrefsTextsTest, DaysLeft) {
  constexpr std::int64_t kDay = 864000000000;
  EXPECT_EQ(DaysLeftText(10 * kDay, 10 * kDay, 7, false), "");
  EXPECT_EQ(DaysLeftText(10 * kDay, 10 * kDay, 7, true), "Updates will be checked for in approximately 7 days.");
  EXPECT_EQ(DaysLeftText(12 * kDay + 5, 10 * kDay, 7, true), "Updates will be checked for in approximately 5 days.");
  EXPECT_EQ(DaysLeftText(30 * kDay, 10 * kDay, 7, true), "Updates will be checked for in approximately 0 days.");
  EXPECT_EQ(DaysLeftText(0, INT64_MAX, 7, true), "Updates will be checked for in approximately 10675206 days.");
  EXPECT_EQ(DaysLeftText(INT64_MAX, 0, 7, true), "Updates will be checked for in approximately 0 days.");
}

// Indices outside the six-entry colour list fall back to the first entry's variable, so -1 and 6
// behave like 0. DonationAddress gives the same https address on every call.
TEST(PrefsTextsTest, ColourByListPositionAndTheDonationAddress) {
  EXPECT_STREQ(ColorVariableForIndex(0), "Highlight.Background");
  EXPECT_STREQ(ColorVariableForIndex(3), "InfoColor.Foreground");
  EXPECT_STREQ(ColorVariableForIndex(5), "TextColor.Foreground");
  EXPECT_STREQ(ColorVariableForIndex(6), "Highlight.Background");
  EXPECT_STREQ(ColorVariableForIndex(-1), "Highlight.Background");
  const std::string address = DonationAddress();
  EXPECT_EQ(address.rfind("https://", 0), 0u) << address;
  EXPECT_EQ(DonationAddress(), address);  // restored once, not scrambled back
}

}  // namespace
}  // namespace orvane::prefs
