/*
 * Table tests for the update-file parser, the address joiner and the due rule. ParseUpdateInfo
 * reads key=value lines ended by LF or CR and returns whether a LatestVersion line was read. It
 * writes only the outputs whose keys appear, so the "-" start values reveal which outputs were
 * left alone. UpdateAddress joins a base and a file name with one slash, and IsUpdateDue compares
 * two FileTime values with an interval in days.
 */
#include "desktop/update_info.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::desktop {
namespace {

TEST(UpdateInfoFile, LinesKeysAndLimits) {
  const std::string longVersion(200, 'v');
  const std::string longMessage(2000, 'm');
  struct Case {
    std::string text;
    bool read;
    std::string latest, message;
  };
  // Keys are case-sensitive and must start the line, followed directly by '='. Later lines
  // override earlier ones. A Message2 alone sets the message while the read still fails. An empty
  // version counts as read, and values are cut to 128 and 1024 characters.
  const Case cases[] = {
      {"", false, "-", "-"},
      {"LatestVersion=1.0", false, "-", "-"},  // a last line without an end is ignored
      {"LatestVersion=1.0\n", true, "1.0", "-"},
      {"LatestVersion=1.0\r", true, "1.0", "-"},
      {"LatestVersion=1.0\r\nMessage2=one`two\r\n", true, "1.0", "one\ntwo"},
      {"Message2=only\n", false, "-", "only"},
      {"LatestVersion=1\nLatestVersion=2\nMessage2=a\nMessage2=b\n", true, "2", "b"},
      {"LatestVersion=1\nLatestVersion=2", true, "1", "-"},
      {" LatestVersion=1\nlatestversion=2\nLatestVersion 3\n", false, "-", "-"},
      {"LatestVersion=\n", true, "", "-"},
      {"junk\x01\xff\nLatestVersion=1.1\rMessage2=``\n", true, "1.1", "\n\n"},
      {"LatestVersion=" + longVersion + "\n", true, longVersion.substr(0, 128), "-"},
      {"LatestVersion=1\nMessage2=" + longMessage + "\n", true, "1", longMessage.substr(0, 1024)},
  };
  for (const Case& c : cases) {
    // "-" marks an output the parser did not write.
    std::string latest = "-", message = "-";
    EXPECT_EQ(ParseUpdateInfo(c.text, &latest, &message), c.read) << c.text.substr(0, 60);
    EXPECT_EQ(latest, c.latest) << c.text.substr(0, 60);
    EXPECT_EQ(message, c.message) << c.text.substr(0, 60);
  }
}

TEST(UpdateInfoFile, AddressJoinsWithOneSlash) {
  const std::string file = "orvane_updateinfo.txt";
  EXPECT_EQ(UpdateAddress("https://www.example.org/orvane/", file), "https://www.example.org/orvane/" + file);
  EXPECT_EQ(UpdateAddress("https://www.example.org/orvane", file), "https://www.example.org/orvane/" + file);
  // Extra slashes on either side collapse into one.
  EXPECT_EQ(UpdateAddress("http://127.0.0.1:8000//", "/" + file), "http://127.0.0.1:8000/" + file);
}

TEST(UpdateInfoFile, DueAfterMoreWholeDaysThanTheInterval) {
  constexpr platform::FileTime kHour = 36000000000ull;
  constexpr platform::FileTime kDay = 24 * kHour;
  // A fixed base time; the cases depend only on differences from it.
  const platform::FileTime last = 133000000000000000ull;
  struct Case {
    platform::FileTime now, last;
    std::uint32_t interval;
    bool due;
  };
  // A check is due only after more than the interval in whole days. For interval 7, seven days
  // plus five hours and eight days less one tick are not due, while eight days is. A zero last
  // time or one later than now is due.
  const Case cases[] = {
      {last + 7 * kDay + 5 * kHour, last, 7, false},  // 7 days and some hours: not due
      {last + 8 * kDay, last, 7, true},
      {last + 8 * kDay - 1, last, 7, false},
      {last, last, 1, false},
      {last, 0, 90, true},            // never checked
      {last, last + kDay, 7, true},   // a last check in the future
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsUpdateDue(c.now, c.last, c.interval), c.due) << (c.now - c.last) / kHour << " hours";
}

}  // namespace
}  // namespace orvane::desktop
