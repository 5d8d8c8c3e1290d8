// The Windows command line: splitting into arguments and sorting them into the file shown
// here, the shared options and the further windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/win32/command_line.h"

namespace orvane::app::win32 {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLineSplit, QuotesSpacesAndEmptyArguments) {
  struct Case {
    std::string line;
    Args expected;
  };
  const Case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"a.txt", {"a.txt"}},
      {"  a.txt   b.txt ", {"a.txt", "b.txt"}},
      {"\"C:\\My Files\\big log.txt\" ?wrap=on", {"C:\\My Files\\big log.txt", "?wrap=on"}},
      {"\"\"", {""}},                                   // an empty argument
      {"\"\" a", {"", "a"}},
      {"\"unterminated name", {"unterminated name"}},  // runs to the end
      {"a\tb c", {"a\tb", "c"}},                       // only a space ends an unquoted argument
      {"x\"y\" z", {"x\"y\"", "z"}},                   // a quote inside an argument is kept
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.expected) << "[" << c.line << "]";
}

TEST(StartArguments, FirstFileHereOptionsSharedFurtherFilesInNewWindows) {
  const StartArguments start =
      ParseStartArguments("?wrap=on one.log \"two words.log\" ?tail=yes three.log?searchcase=on");
  EXPECT_TRUE(start.hasFile);
  EXPECT_EQ(start.fileArgument, "one.log");
  ASSERT_EQ(start.options.size(), 2u);
  EXPECT_EQ(start.options.at("wrap"), "on");
  EXPECT_EQ(start.options.at("tail"), "yes");
  EXPECT_EQ(start.optionsString, "?tail=yes?wrap=on");
  // The further files keep their glued options and get the shared ones; a name with a space is
  // quoted again so the new process sees one argument.
  EXPECT_EQ(start.launches, (Args{"\"two words.log\" ?tail=yes?wrap=on", "three.log?searchcase=on ?tail=yes?wrap=on"}));
}

// An option value with a space must reach the further windows as it is, not as a shorter value
// and an extra file.
TEST(StartArguments, FurtherWindowsReadTheSameOptions) {
  const StartArguments start = ParseStartArguments("one.log \"?dosearch=disk full\" ?wrap=on two.log \"three x.log\"");
  ASSERT_EQ(start.launches.size(), 2u);
  EXPECT_EQ(start.launches[0], "two.log \"?dosearch=disk full\" ?wrap=on");
  for (const std::string& launch : start.launches) {
    const StartArguments further = ParseStartArguments(launch);
    EXPECT_EQ(further.options, start.options) << launch;
    EXPECT_TRUE(further.launches.empty()) << launch;
  }
  EXPECT_EQ(ParseStartArguments(start.launches[1]).fileArgument, "three x.log");
}

TEST(StartArguments, OnlyOptionsOrAnEmptyArgumentMeanStandardInput) {
  for (const char* line : {"", "?wrap=on", "\"\"", "\"\" ?tail=no"}) {
    const StartArguments start = ParseStartArguments(line);
    EXPECT_FALSE(start.hasFile) << line;
    EXPECT_TRUE(start.launches.empty()) << line;
  }
  const StartArguments start = ParseStartArguments("\"\" ?a=b=c");
  EXPECT_EQ(start.options.at("a"), "b=c");
  EXPECT_EQ(NewWindowParameters("plain.txt", ""), "plain.txt");
}

}  // namespace
}  // namespace orvane::app::win32
