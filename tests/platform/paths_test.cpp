// Paths made absolute for other programs.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orvane::platform {
namespace {

TEST(AbsolutePath, JoinsNamesToTheCurrentFolderAndKeepsAbsolutePaths) {
  const std::filesystem::path here = std::filesystem::current_path();
  // Names that start like options, with - or +, must come back as the current folder joined to the
  // name.
  for (const std::string name : {"-R", "+!touch PWNED", "a b.txt"}) {
    const std::string absolute = AbsolutePath(name);
    EXPECT_EQ(absolute, (here / name).string()) << name;
    EXPECT_TRUE(std::filesystem::path(absolute).is_absolute()) << absolute;
    // An absolute path comes back unchanged.
    EXPECT_EQ(AbsolutePath(absolute), absolute);
  }
  // An empty name stays empty.
  EXPECT_EQ(AbsolutePath(""), "");
}

}  // namespace
}  // namespace orvane::platform
